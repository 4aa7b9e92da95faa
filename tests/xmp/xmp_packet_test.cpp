// SPDX-License-Identifier: GPL-3.0-or-later
#include "xmp_packet.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "../common/darktable_sidecar.h"
#include "../common/exiftool.h"
#include "../common/temp_folder.h"

namespace {

// XmpRatingAndLabel reads a file back through exiftool, and the expected text leaves out Label
// when the mark has none. ReadXmpRating must agree with exiftool on both fields.
TEST(XmpSidecar, NewSidecarsHoldTheMarkAsExiftoolReadsIt)
{
    const TempFolder folder("sortiva-xmp");
    const struct {
        XmpMark Mark;
        const char* Read;
    } cases[] = {
        {{5, XmpLabel::None}, "Rating=5"},
        {{3, XmpLabel::Green}, "Rating=3 Label=Green"},
        {{-1, XmpLabel::Red}, "Rating=-1 Label=Red"},
    };
    for (const auto& c : cases) {
        const std::string path = (folder.Path() / "new.xmp").string();
        WriteAll(path, NewSidecar(c.Mark));
        EXPECT_EQ(XmpRatingAndLabel(path), c.Read);
        // Building the same sidecar twice must give identical bytes, so nothing that varies
        // between calls is written into it.
        EXPECT_EQ(NewSidecar(c.Mark), NewSidecar(c.Mark)) << "the same mark, the same bytes";
        const XmpRatingFound back = ReadXmpRating(NewSidecar(c.Mark));
        EXPECT_EQ(back.Rating, c.Mark.Rating);
        EXPECT_EQ(back.Label, LabelName(c.Mark.Label));
    }
}

TEST(XmpSidecar, MergingIntoADarktableSidecarKeepsEveryOtherProperty)
{
    const TempFolder folder("sortiva-xmp");
    const std::string before = (folder.Path() / "before.xmp").string();
    WriteAll(before, kDarktableSidecar);
    ASSERT_EQ(XmpRatingAndLabel(before), "Rating=1 Label=Purple");
    // These are all lines other than the rating and label, taken before merging. Each merge result
    // must give the same list.
    const std::vector<std::string> kept = XmpLinesBesidesMark(before);
    // The history stack, keywords and the other namespace are really there
    // to be kept.
    const std::string all = Exiftool({"-X", "-XMP:all", before});
    // This checks that the fixture really holds history, keywords and a foreign namespace, so the
    // equality below cannot pass on an almost empty sidecar.
    for (const char* wanted : {"colorbalancergb", "holiday", "places|beach", "<XMP-acme:Pass>second"})
        ASSERT_NE(all.find(wanted), std::string::npos) << wanted;

    const struct {
        XmpMark Mark;
        const char* Read;
    } cases[] = {
        {{4, XmpLabel::None}, "Rating=4 Label=Purple"},  // no label of its own: the sidecar's stays
        {{-1, XmpLabel::Red}, "Rating=-1 Label=Red"},
    };
    for (const auto& c : cases) {
        const std::string after = (folder.Path() / "after.xmp").string();
        // Each case merges into the original fixture text, not into the previous case's result.
        WriteAll(after, MergeMarkIntoSidecar(kDarktableSidecar, c.Mark));
        EXPECT_EQ(XmpRatingAndLabel(after), c.Read);
        EXPECT_EQ(XmpLinesBesidesMark(after), kept);
    }
}

TEST(XmpSidecar, BareRdfAndEmptySidecarsTakeTheMark)
{
    const std::string bareRdf =
        R"(<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" )"
        R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:subject><rdf:Bag><rdf:li>cat</rdf:li></rdf:Bag>)"
        R"(</dc:subject></rdf:Description></rdf:RDF>)";
    // A packet with no x:xmpmeta wrapper still takes the mark and keeps its dc:subject bag.
    const std::string merged = MergeMarkIntoSidecar(bareRdf, {2, XmpLabel::None});
    EXPECT_NE(merged.find("<rdf:li>cat</rdf:li>"), std::string::npos) << merged;
    EXPECT_EQ(ReadXmpRating(merged).Rating, 2);
    // Empty or whitespace-only input gives exactly the bytes of a new sidecar.
    for (const char* empty : {"", " \n\t"})
        EXPECT_EQ(MergeMarkIntoSidecar(empty, {1, XmpLabel::Blue}), NewSidecar({1, XmpLabel::Blue}));
}

// Each input must be refused with XmpParseError by both MergeMarkIntoSidecar and ReadXmpRating,
// and the merge's message must name the reason.
TEST(XmpSidecar, BytesThatAreNotXmpAreRefusedWithTheirReason)
{
    const struct {
        const char* Name;
        std::string Bytes;
        const char* Reason;
    } cases[] = {
        {"text", "not xml at all\n", "no RDF"},
        {"broken XML", "<x:xmpmeta xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:RDF>",
         "not well-formed XML"},
        {"cut short", std::string(kDarktableSidecar).substr(0, 900), "not well-formed XML"},
        {"XML of another kind", "<settings><rating>5</rating></settings>", "no RDF"},
        {"too large", std::string(kMaxSidecarBytes + 1, ' '), "larger than 16 MiB"},
    };
    // The cut case stops 900 bytes into the fixture and leaves elements unclosed. The size case is
    // one byte over kMaxSidecarBytes.
    for (const auto& c : cases) {
        try {
            MergeMarkIntoSidecar(c.Bytes, {5, XmpLabel::None});
            // This is reached only when the merge threw nothing.
            ADD_FAILURE() << c.Name << " was taken";
        } catch (const XmpParseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << c.Name << ": " << e.what();
        }
        EXPECT_THROW(ReadXmpRating(c.Bytes), XmpParseError) << c.Name;
    }
}

// A packet as a picture carries it, with orientation as its
// tiff:Orientation attribute (none when empty).
std::string PictureXmp(const std::string& orientation)
{
    // An empty orientation writes no attribute at all, so the packet then has no orientation.
    const std::string attribute = orientation.empty() ? "" : " tiff:Orientation=\"" + orientation + "\"";
    // The packet has the xpacket wrapper a picture embeds, with the tiff and dc namespaces
    // declared on the description.
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"" + attribute + ">"
           "<dc:creator><rdf:Seq><rdf:li>Jane Doe</rdf:li></rdf:Seq></dc:creator>"
           "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

// The packet of a picture turned upright says so; a packet without an
// orientation, or upright already, keeps its bytes.
TEST(XmpPacket, TurningUprightSetsTheOrientationAndKeepsTheRest)
{
    const TempFolder folder("sortiva-xmp");
    const std::string path = (folder.Path() / "upright.xmp").string();
    // Orientation 6 must become 1 while the dc creator survives. The -n option makes exiftool
    // print the orientation as a number.
    WriteAll(path, UprightXmpPacket(PictureXmp("6")));
    EXPECT_EQ(Exiftool({"-s3", "-n", "-XMP-tiff:Orientation", "-XMP-dc:Creator", path}), "1\nJane Doe\n");
    // Without an orientation, or with one already at 1, the output must equal the input byte for
    // byte.
    EXPECT_EQ(UprightXmpPacket(PictureXmp("")), PictureXmp(""));
    EXPECT_EQ(UprightXmpPacket(PictureXmp("1")), PictureXmp("1"));
    // Text with no RDF is refused.
    EXPECT_THROW(UprightXmpPacket("<settings/>"), XmpParseError);
}

TEST(XmpSidecar, RatingsAreReadAsWholeNumbersWithinTheScaleOnly)
{
    // This builds a packet whose only property is xmp:Rating with the given text.
    const auto packet = [](const std::string& rating) {
        return R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
               R"(<rdf:Description rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating=")" +
               rating + R"("/></rdf:RDF></x:xmpmeta>)";
    };
    EXPECT_EQ(ReadXmpRating(packet("3")).Rating, 3);
    // A decimal with a zero fraction is taken as a whole number.
    EXPECT_EQ(ReadXmpRating(packet("4.0")).Rating, 4);
    EXPECT_EQ(ReadXmpRating(packet("-1")).Rating, -1);
    // 0 and -1 are read as ratings. Below, the out-of-range values, a word, a comma decimal and
    // empty text all give no rating rather than an error.
    EXPECT_EQ(ReadXmpRating(packet("0")).Rating, 0);
    for (const char* outside : {"7", "-3", "three", "3,0", ""})
        EXPECT_EQ(ReadXmpRating(packet(outside)).Rating, std::nullopt) << outside;
}

// The copy merges on several workers at once: each thread its own packets,
// each with a namespace that no packet had before, so that the toolkit's
// namespace registry grows from several threads at once.
TEST(XmpSidecar, ThreadsMergeAtTheSameTime)
{
    // The namespace URI is unique to each thread and round, so every merge registers a namespace
    // no earlier packet had.
    const auto sidecar = [](std::size_t thread, int round) {
        const std::string ns = "http://thread" + std::to_string(thread) + "-" + std::to_string(round) + ".example/";
        return R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">)"
               R"(<rdf:Description rdf:about="" xmlns:t=")" +
               ns + R"(" t:Pass="1"/></rdf:RDF></x:xmpmeta>)";
    };
    constexpr std::size_t kThreads = 4;
    constexpr int kRounds = 50;
    // Each thread increments only its own slot, so the counts need no lock.
    std::vector<int> merged(kThreads);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round) {
                    const std::string bytes = MergeMarkIntoSidecar(sidecar(t, round), {2, XmpLabel::Yellow});
                    const XmpRatingFound found = ReadXmpRating(bytes);
                    const bool kept = bytes.find("thread" + std::to_string(t) + "-" + std::to_string(round) +
                                                 ".example/") != std::string::npos;
                    // A round counts only when the rating, the label and the thread's own
                    // namespace all come back.
                    merged[t] += found.Rating == 2 && found.Label == "Yellow" && kept ? 1 : 0;
                }
            });
    }
    // Every thread must have succeeded in all 50 rounds.
    for (std::size_t t = 0; t < kThreads; ++t)
        EXPECT_EQ(merged[t], kRounds) << "thread " << t;
}

}  // namespace
