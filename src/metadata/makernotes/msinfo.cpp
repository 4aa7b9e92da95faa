// SPDX-License-Identifier: GPL-3.0-or-later
#include "makernotes/msinfo.h"

#include <iterator>
#include <string_view>

#include "exif/ascii.h"
#include "exif/imageinfo.h"
#include "exif/numbers.h"

namespace {

// How a row of the layout table is chosen beyond its make prefix; only the
// three Nikon rows have a condition, tried in table order.
enum class TLayoutCondition {
    None,
    NikonNewer,      // ExifVersion above "0210", or a TIFF-read "D" model without one
    NikonSignature,  // the note begins with "Nikon"
};

struct TLayoutRow {
    std::string_view MakePrefix;  // the first five letters of the upper-cased make
    TLayoutCondition Condition;
    const TMakerTable* Table;
    TMakerLayout Layout;
};

// The maker layouts; the first matching row decides. The bytes in front of
// each directory (Nikon's own TIFF header, Fujifilm's offset word) are not
// read: the directory is taken to be at the fixed byte.
constexpr TLayoutRow kMakerLayouts[] = {
    {"NIKON", TLayoutCondition::NikonNewer, &Nikon2Table, {18, TOffsetBase::NoteByte10, false}},
    {"NIKON", TLayoutCondition::NikonSignature, &Nikon1Table, {8, TOffsetBase::TiffHeader, false}},
    {"NIKON", TLayoutCondition::None, &Nikon2Table, {0, TOffsetBase::TiffHeader, false}},
    {"OLYMP", TLayoutCondition::None, &OlympusTable, {8, TOffsetBase::TiffHeader, false}},
    {"CASIO", TLayoutCondition::None, &CasioTable, {0, TOffsetBase::TiffHeader, false}},
    {"FUJIF", TLayoutCondition::None, &FujifilmTable, {12, TOffsetBase::NoteByte0, true}},
    {"CANON", TLayoutCondition::None, &CanonTable, {0, TOffsetBase::TiffHeader, false}},
    {"SEIKO", TLayoutCondition::None, &SeikoTable, {8, TOffsetBase::TiffHeader, false}},
    {"SANYO", TLayoutCondition::None, &SanyoTable, {8, TOffsetBase::TiffHeader, false}},
    {"MINOL", TLayoutCondition::None, &MinoltaTable, {0, TOffsetBase::TiffHeader, false}},
};

// The character after the first blank of the model, or its first character
// when it has no blank; 0 when there is none.
char ModelLetter(const std::string& model)
{
    const auto blank = model.find(' ');
    const std::size_t at = blank == std::string::npos ? 0 : blank + 1;
    return at < model.size() ? model[at] : '\0';
}

bool ConditionHolds(TLayoutCondition condition, const TImageInfo& info, bool fromTiff)
{
    switch (condition) {
    case TLayoutCondition::None: return true;
    case TLayoutCondition::NikonNewer:
        // std::string compares character codes as unsigned, a longer text
        // being greater when one starts the other.
        if (info.ExifVersion > std::string("0210"))
            return true;
        return info.ExifVersion.empty() && ModelLetter(info.CameraModel) == 'D' && fromTiff;
    case TLayoutCondition::NikonSignature: return info.MakerNoteBytes.compare(0, 5, "Nikon") == 0;
    }
    return false;
}

}  // namespace

const TTagRow* TMakerTable::Find(uint16_t tag) const
{
    return FindTagRow(std::span(Rows, static_cast<std::size_t>(Count)), tag);
}

TmsInfo::TmsInfo(bool fromTiff, TImageInfo* imageInfo)
    : FromTiff(fromTiff), ImageInfo(imageInfo),
      // The position was the stored offset plus the base, wrapped to 32
      // bits; wrapping back gives the stored offset again.
      NoteOffset(SubWrap(imageInfo->MakerNotePosition, ExifDataBase(fromTiff)))
{}

bool TmsInfo::ReadMakerNote(TImageInfo* info)
{
    // The make's first five letters choose, in any letter case.
    const std::string_view key = std::string_view(ImageInfo->CameraMake).substr(0, 5);

    const TLayoutRow* chosen = nullptr;
    if (key.size() == 5) {
        for (const TLayoutRow& row : kMakerLayouts) {
            if (EqualIgnoringAsciiCase(row.MakePrefix, key) && ConditionHolds(row.Condition, *ImageInfo, FromTiff)) {
                chosen = &row;
                break;
            }
        }
    }
    if (chosen == nullptr)
        return false;

    info->DecodeMakerDirectory(info->MakerNoteBytes, *chosen->Table, chosen->Layout);
    return true;
}
