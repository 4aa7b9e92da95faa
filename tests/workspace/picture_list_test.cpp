// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_list.h"

#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../common/case_name.h"

namespace {

// The list as "path:number ... | strip paths", in list order.
std::string Show(const PictureList& list)
{
    // An empty list shows as "|" alone. Items come first, each as "path:number " in list order,
    // then the strip paths, each led by a blank; items /a:1 and /b:4 with strip /a /b show as
    // "/a:1 /b:4 | /a /b".
    std::string text;
    for (const PictureEntry& item : list.Items()) {
        text += item.Path + ":" + item.Number + " ";
    }
    text += "|";
    for (const std::string& path : list.StripPaths()) {
        text += " " + path;
    }
    return text;
}

// Runs one action of a script on the list:
//   open P...         Open with the strip     open- P...  Open without it
//   number N I...     SetNumber at indices    sort C      SortByColumn
//   clear   strip   showall   undo   redo
void Act(PictureList& list, const std::string& action)
{
    // The first word picks the action and every later word goes into words, so "number 5 0 1 2"
    // gives verb "number" and words {"5", "0", "1", "2"}.
    std::istringstream in(action);
    std::string verb;
    in >> verb;
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    // "open" passes true, so the paths also go to the strip; "open-" passes false, and as the
    // scripts show, the strip is then emptied.
    if (verb == "open" || verb == "open-") {
        list.Open(words, verb == "open");
    } else if (verb == "number") {
        // words[0] is the number and every later word is an index, so "number 4" with no index
        // passes an empty index list; a non-numeric index makes std::stoul throw.
        std::vector<std::size_t> indices;
        for (std::size_t i = 1; i < words.size(); ++i) {
            indices.push_back(std::stoul(words[i]));
        }
        list.SetNumber(indices, words.at(0));
    } else if (verb == "sort") {
        // The column comes from the first word; std::stoi throws on a missing or non-numeric word
        // through words.at and stoi.
        list.SortByColumn(std::stoi(words.at(0)));
    } else if (verb == "clear") {
        list.ClearAll();
    } else if (verb == "strip") {
        list.AddAllToStrip();
    } else if (verb == "showall") {
        list.ShowAllInStrip();
    } else if (verb == "undo") {
        list.Undo();
    } else if (verb == "redo") {
        list.Redo();
    } else {
        // An unknown verb throws, so a mistyped script fails loudly instead of skipping a step and
        // shifting every later expectation.
        throw std::invalid_argument("unknown action " + action);
    }
}

// One scripted action and the Show text the list must give right after it.
struct Step {
    const char* Action;
    const char* Expected;
};

// Description names the case through CaseName; Steps run in order on one fresh list.
struct HistoryCase {
    const char* Description;
    std::vector<Step> Steps;
};

class PictureListHistory : public ::testing::TestWithParam<HistoryCase> {};

// Each step is checked before the next runs, so a failure names the first action that went wrong,
// not just the final state.
TEST_P(PictureListHistory, EachActionAndItsUndoGiveTheExpectedList)
{
    PictureList list;
    for (const Step& step : GetParam().Steps) {
        Act(list, step.Action);
        EXPECT_EQ(Show(list), step.Expected) << "after " << step.Action;
    }
}

// The expectations trace the rules. Open keeps duplicates and sorts by path, while the strip holds
// each path once. An undo or redo past either end of the history changes nothing. A numbering that
// changes no number adds no step. A first sort on a new column is ascending and a repeat reverses
// it. Opening more pictures goes back to path order. The last argument turns each Description into
// the case's name.
INSTANTIATE_TEST_SUITE_P(
    Actions, PictureListHistory,
    ::testing::Values(HistoryCase{"open sorts by path keeps duplicates and is one step",
                                  {{"open /c /a /b /a", "/a:1 /a:1 /b:1 /c:1 | /a /b /c"},
                                   {"open- /b", "/a:1 /a:1 /b:1 /b:1 /c:1 |"},
                                   {"undo", "/a:1 /a:1 /b:1 /c:1 | /a /b /c"},
                                   {"undo", "|"},
                                   {"undo", "|"},
                                   {"redo", "/a:1 /a:1 /b:1 /c:1 | /a /b /c"},
                                   {"redo", "/a:1 /a:1 /b:1 /b:1 /c:1 |"},
                                   {"redo", "/a:1 /a:1 /b:1 /b:1 /c:1 |"}}},
                      HistoryCase{"numbering many pictures is one step and undo gives each its own number back",
                                  {{"open- /a /b /c", "/a:1 /b:1 /c:1 |"},
                                   {"number 3 0", "/a:3 /b:1 /c:1 |"},
                                   {"number 5 0 1 2", "/a:5 /b:5 /c:5 |"},
                                   {"undo", "/a:3 /b:1 /c:1 |"},
                                   {"redo", "/a:5 /b:5 /c:5 |"},
                                   {"undo", "/a:3 /b:1 /c:1 |"},
                                   {"undo", "/a:1 /b:1 /c:1 |"}}},
                      HistoryCase{"a numbering that changes nothing is no step",
                                  {{"open- /a /b", "/a:1 /b:1 |"},
                                   {"number 2 1", "/a:1 /b:2 |"},
                                   {"number 2 1", "/a:1 /b:2 |"},
                                   {"number 4", "/a:1 /b:2 |"},
                                   {"undo", "/a:1 /b:1 |"}}},
                      HistoryCase{"a new change after undo drops what could be redone",
                                  {{"open- /a /b", "/a:1 /b:1 |"},
                                   {"number 2 0", "/a:2 /b:1 |"},
                                   {"undo", "/a:1 /b:1 |"},
                                   {"number 6 1", "/a:1 /b:6 |"},
                                   {"redo", "/a:1 /b:6 |"}}},
                      HistoryCase{"column sorts toggle per column and open restores path order",
                                  {{"open- /a /b /c", "/a:1 /b:1 /c:1 |"},
                                   {"number 5 0", "/a:5 /b:1 /c:1 |"},
                                   {"number 3 2", "/a:5 /b:1 /c:3 |"},
                                   {"sort 1", "/b:1 /c:3 /a:5 |"},
                                   {"sort 1", "/a:5 /c:3 /b:1 |"},
                                   {"sort 0", "/a:5 /b:1 /c:3 |"},
                                   {"sort 0", "/c:3 /b:1 /a:5 |"},
                                   {"open- /d", "/a:5 /b:1 /c:3 /d:1 |"},
                                   {"undo", "/c:3 /b:1 /a:5 |"},
                                   {"undo", "/a:5 /b:1 /c:3 |"},
                                   {"sort 0", "/c:3 /b:1 /a:5 |"}}},
                      HistoryCase{"clear all is taken back by one undo, numbers and strip included",
                                  {{"open /b /a", "/a:1 /b:1 | /a /b"},
                                   {"number 4 1", "/a:1 /b:4 | /a /b"},
                                   {"clear", "|"},
                                   {"clear", "|"},
                                   {"undo", "/a:1 /b:4 | /a /b"},
                                   {"redo", "|"}}},
                      HistoryCase{"the strip keeps each path once and clear selected only refills it as a step",
                                  {{"open /a /b", "/a:1 /b:1 | /a /b"},
                                   {"open /c /a", "/a:1 /a:1 /b:1 /c:1 | /a /c"},
                                   {"strip", "/a:1 /a:1 /b:1 /c:1 | /a /b /c"},
                                   {"strip", "/a:1 /a:1 /b:1 /c:1 | /a /b /c"},
                                   {"undo", "/a:1 /a:1 /b:1 /c:1 | /a /c"},
                                   {"open- /d", "/a:1 /a:1 /b:1 /c:1 /d:1 |"},
                                   {"showall", "/a:1 /a:1 /b:1 /c:1 /d:1 | /a /b /c /d"},
                                   {"undo", "/a:1 /a:1 /b:1 /c:1 | /a /c"}}},
                      HistoryCase{"the strip sorts without regard to case",
                                  {{"open /B /a /C", "/B:1 /C:1 /a:1 | /a /B /C"}}}),
    [](const auto& info) { return CaseName(info.param.Description); });

// Keys, not indices, identify pictures, because sorts and undo move them.
TEST(PictureList, KeysFollowThePicturesThroughSortsAndUndo)
{
    PictureList list;
    // Open without the strip sorts by path, so /b lands at index 2 and the second "/a" lands at
    // index 1.
    list.Open({"/b", "/a", "/a"}, false);
    const uint64_t b = list.At(2).Key;
    const uint64_t secondA = list.At(1).Key;
    // The two "/a" entries share a path but get distinct keys.
    EXPECT_NE(list.At(0).Key, secondA);
    // IndexOfPath gives the first index holding the path, 0 here, and nullopt for a path not
    // listed.
    EXPECT_EQ(list.IndexOfPath("/a"), 0u);
    EXPECT_EQ(list.IndexOfPath("/x"), std::nullopt);
    // /b gets number 6. The first sort by number is ascending ([a, a, b]) and the second is
    // descending, moving /b to index 0.
    list.SetNumber({2}, "6");
    list.SortByColumn(1);
    list.SortByColumn(1);  // descending by number
    EXPECT_EQ(list.IndexOfKey(b), 0u);
    // After ClearAll no key is found. Undo brings back the very keys, so /b is again at 0, and the
    // tied /a entries keep their earlier order, leaving secondA at 2.
    list.ClearAll();
    EXPECT_EQ(list.IndexOfKey(b), std::nullopt);
    list.Undo();
    EXPECT_EQ(list.IndexOfKey(b), 0u);
    EXPECT_EQ(list.IndexOfKey(secondA), 2u);
}

// Only three notifications arrive: Open, SetNumber and Undo. SortByColumn(7) and a SetNumber with
// no indices notify no one.
TEST(PictureList, ObserversHearWhatChangedAndBadNumbersAreRefused)
{
    PictureList list;
    std::vector<PictureListChange> heard;
    // The returned handle is what Unsubscribe needs later.
    const int handle = list.Subscribe([&heard](const PictureListChange& change) { heard.push_back(change); });
    list.Open({"/a", "/b", "/c"}, true);
    // Index 2 is given twice but reported once: the Indices are {2, 0}, in the order first given.
    list.SetNumber({2, 0, 2}, "2");
    list.Undo();
    list.SortByColumn(7);
    list.SetNumber({}, "3");
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[0].NumbersOnly);
    EXPECT_TRUE(heard[1].NumbersOnly);
    EXPECT_EQ(heard[1].Indices, (std::vector<std::size_t>{2, 0}));
    EXPECT_TRUE(heard[2].NumbersOnly);

    // The numbers "7" and "10" are refused with invalid_argument, as is index 3 on a three-item
    // list. Show then proves a refusal changes nothing: numbers are all 1 again because of the
    // Undo.
    EXPECT_THROW(list.SetNumber({0}, "7"), std::invalid_argument);
    EXPECT_THROW(list.SetNumber({0}, "10"), std::invalid_argument);
    EXPECT_THROW(list.SetNumber({3}, "2"), std::invalid_argument);
    EXPECT_EQ(Show(list), "/a:1 /b:1 /c:1 | /a /b /c");

    // After Unsubscribe, ClearAll adds nothing to heard.
    list.Unsubscribe(handle);
    list.ClearAll();
    EXPECT_EQ(heard.size(), 3u);
}

// Every action here gives exactly one notification. OrderOnly is true just for sorts and their
// undo or redo. HasRepeatedPaths is checked after each action.
TEST(PictureList, ChangesOfOrderAloneAreToldSoAndRepeatedPathsAreKnown)
{
    PictureList list;
    std::vector<PictureListChange> heard;
    list.Subscribe([&heard](const PictureListChange& change) { heard.push_back(change); });
    struct Case {
        const char* Action;
        bool OrderOnly;
        bool Repeated;  // afterwards
    };
    // clang-format off
    const Case cases[] = {
        {"open /b /a", false, false},
        {"sort 0", true, false},  // descending: a change of order
        {"undo", true, false},
        {"redo", true, false},
        {"number 2 0", false, false},
        {"sort 1", true, false},
        {"open- /a /c", false, true},  // /a listed twice
        {"sort 0", true, true},
        {"undo", true, true},
        {"undo", false, false},  // the second Open taken back
        {"clear", false, false},
        {"undo", false, false},
        {"open /a /a", false, true},
        {"clear", false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // heard is cleared first, so the count and flag belong to this action alone.
        heard.clear();
        Act(list, c.Action);
        ASSERT_EQ(heard.size(), 1u) << c.Action;
        EXPECT_EQ(heard[0].OrderOnly, c.OrderOnly) << c.Action;
        // Repeated paths appear with the second /a and vanish when that Open is undone or the list
        // cleared; "open /a /a" repeats one path by itself.
        EXPECT_EQ(list.HasRepeatedPaths(), c.Repeated) << c.Action;
    }
}

// Reset takes the state as given, with its order and numbers, and leaves nothing to undo.
TEST(PictureList, ResetStartsTheHistoryAfresh)
{
    PictureList list;
    list.Open({"/a"}, false);
    PictureListState state;
    // Both items come with key 0, yet Reset gives them distinct keys.
    state.Items = {{0, "/x", "4"}, {0, "/y", "2"}};
    state.SortKey = -2;
    list.Reset(state);
    EXPECT_FALSE(list.CanUndo());
    EXPECT_EQ(Show(list), "/x:4 /y:2 |");
    EXPECT_NE(list.At(0).Key, list.At(1).Key);
    // The one SetNumber after Reset is the only undoable step; the second Undo returns false and
    // leaves the reset state.
    list.SetNumber({1}, "1");
    EXPECT_TRUE(list.Undo());
    EXPECT_FALSE(list.Undo());
    EXPECT_EQ(Show(list), "/x:4 /y:2 |");
}

// Frozen, each action leaves the list as it was and tells no observer, yet a bad number still
// throws. Thawing keeps the history, so Undo then takes back the SetNumber made before freezing.
TEST(PictureList, FrozenListRefusesEveryStepAndThawsAsItWas)
{
    PictureList list;
    list.Open({"/b", "/a"}, true);
    list.SetNumber({0}, "3");
    int heard = 0;
    list.Subscribe([&heard](const PictureListChange&) { ++heard; });
    list.SetFrozen(true);
    for (const char* action : {"open /c", "number 5 0 1", "sort 1", "clear", "strip", "undo"}) {
        SCOPED_TRACE(action);
        Act(list, action);
        EXPECT_EQ(Show(list), "/a:3 /b:1 | /a /b");
    }
    EXPECT_THROW(list.SetNumber({0}, "7"), std::invalid_argument);
    EXPECT_EQ(heard, 0);
    list.SetFrozen(false);
    EXPECT_TRUE(list.Undo());
    EXPECT_EQ(Show(list), "/a:1 /b:1 | /a /b");
}

// The whole state as text: items with keys, strip, sort state.
std::string Snapshot(const PictureList& list)
{
    // Keys, both columns' descending flags and the sort key are added to Show, so an undo that
    // restored paths and numbers but not keys or sort state would still differ.
    std::string text = Show(list);
    for (const PictureEntry& item : list.Items()) {
        text += " " + std::to_string(item.Key);
    }
    const PictureListState& state = list.State();
    return text + " desc" + std::to_string(state.ColumnDescending[0]) + std::to_string(state.ColumnDescending[1]) +
           " key" + std::to_string(state.SortKey);
}

// Seed 35 fixes the sequence, so any failure repeats exactly.
TEST(PictureList, EveryStepUndoneAndRedoneGivesTheSameListAsBefore)
{
    // Random sorts, numberings, opens (with and without the strip, paths
    // listed again among them), strip refills and clears; then all undone
    // one by one and all redone, each state compared with the one recorded.
    std::mt19937 random(35);
    PictureList list;
    // states[0] is the empty list; one more state is recorded for each action that changes the
    // snapshot.
    std::vector<std::string> states{Snapshot(list)};
    // Five letters in mixed case times 60 numbers give few enough paths that repeats are common.
    const auto path = [&random] {
        return "/p/" + std::string(1, "aBcDe"[random() % 5]) + std::to_string(random() % 60);
    };
    // On an empty list, actions 2 to 4 fall through to a sort. Action 9 clears only when a further
    // draw hits 0 of 4.
    for (int i = 0; i < 300; ++i) {
        const auto action = random() % 10;
        if (action < 2) {
            std::vector<std::string> paths;
            for (auto n = random() % 8 + 1; n > 0; --n) {
                paths.push_back(path());
            }
            list.Open(paths, random() % 2 == 0);
        } else if (action < 5 && list.Count() > 0) {
            std::vector<std::size_t> indices;
            for (auto n = random() % 10 + 1; n > 0; --n) {
                indices.push_back(random() % list.Count());
            }
            list.SetNumber(indices, std::to_string(random() % 6 + 1));
        } else if (action < 8) {
            list.SortByColumn(static_cast<int>(random() % 2));
        } else if (action == 8) {
            list.AddAllToStrip();
        } else if (random() % 4 == 0) {
            list.ClearAll();
        }
        // An action that changes nothing adds no history step, so it is not recorded either; the
        // count check below relies on this.
        if (Snapshot(list) != states.back()) {
            states.push_back(Snapshot(list));
        }
        // Lookups follow every step.
        for (std::size_t at = 0; at < list.Count(); at += 7) {
            ASSERT_EQ(list.IndexOfKey(list.At(at).Key), at);
            ASSERT_LE(list.IndexOfPath(list.At(at).Path).value_or(at + 1), at);
        }
    }
    // One history step per recorded change, and no more.
    ASSERT_EQ(list.UndoSteps() + 1, states.size());
    // Undoing walks states back to the empty list, after which Undo returns false; redoing then
    // replays every state in order.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(list.Undo());
        ASSERT_EQ(Snapshot(list), states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_FALSE(list.Undo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(list.Redo());
        ASSERT_EQ(Snapshot(list), states[i]) << "redo to state " << i;
    }
}

TEST(PictureList, StepsKeepWhatChangedAndTheHistoryDropsItsOldestBeyondItsBudget)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 10000; ++i) {
        // 7919 and 10007 share no factor, so i from 0 to 9999 gives 10000 distinct names that are
        // not in path order.
        paths.push_back("/photos/card/img_" + std::to_string(i * 7919 % 10007) + ".jpg");
    }
    PictureList list;
    list.Open(paths, true);
    // The Open step's own cost is the baseline for the costs measured next.
    const std::size_t afterOpen = list.HistoryBytes();
    list.SetNumber({5}, "3");
    // Numbering one of 10000 pictures adds under 1000 bytes, so a step keeps only the changed
    // entry, not a copy of the list.
    EXPECT_LT(list.HistoryBytes() - afterOpen, 1000u);
    std::size_t before = list.HistoryBytes();
    list.SortByColumn(0);
    list.SortByColumn(0);  // descending: every picture moves
    // Two sorts cost at most about 4 bytes per picture each, plus 1000.
    EXPECT_LE(list.HistoryBytes() - before, 2 * (10000 * 4 + 1000));
    before = list.HistoryBytes();
    std::vector<std::size_t> all(list.Count());
    std::iota(all.begin(), all.end(), 0);
    list.SetNumber(all, "2");
    // Numbering every picture costs at most 4 bytes plus one std::string per picture, plus 1000.
    EXPECT_LE(list.HistoryBytes() - before, 10000 * (4 + sizeof(std::string)) + 1000);

    // A budget of three sorts: the fourth drops the oldest step, Open first.
    PictureList small(3 * (10000 * 4 + 1000));
    small.Open(paths, false);
    for (int i = 0; i < 6; ++i) {
        small.SortByColumn(0);
    }
    // Six sorts exceed the budget, so the oldest steps, the Open first, are dropped, leaving
    // three.
    EXPECT_LE(small.HistoryBytes(), 3u * (10000 * 4 + 1000));
    EXPECT_EQ(small.UndoSteps(), 3u);
    while (small.Undo()) {
    }
    // After undoing everything kept, all 10000 pictures remain, because the Open can no longer be
    // taken back.
    EXPECT_EQ(small.Count(), 10000u);
    EXPECT_EQ(small.At(0).Path, "/photos/card/img_0.jpg");

    // A step larger than the budget stays as the only one.
    PictureList tiny(100);
    tiny.Open(paths, true);
    tiny.ClearAll();
    // ClearAll of 10000 pictures exceeds the budget, yet it stays as the single step, so one Undo
    // restores every picture and strip path.
    EXPECT_EQ(tiny.UndoSteps(), 1u);
    EXPECT_TRUE(tiny.Undo());
    EXPECT_EQ(tiny.Count(), 10000u);
    EXPECT_EQ(tiny.StripPaths().size(), 10000u);
}

}  // namespace
