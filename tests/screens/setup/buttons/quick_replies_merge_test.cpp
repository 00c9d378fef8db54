// The user's quick-reply edits laid over a list another writer changed meanwhile
// (the editor reads the list again while its own edit is not written yet): two replies
// with the same words stay two, whichever of them was edited, removed or added.

#include "screens/setup/buttons/quick_replies_editor.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct MergeCase {
    const char* name;
    QStringList base;    // as last read
    QStringList mine;    // as edited here
    QStringList theirs;  // as read again
    QStringList merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class EqualRepliesUnderAReload : public ::testing::TestWithParam<MergeCase> {};

TEST_P(EqualRepliesUnderAReload, KeepWhatTheUserDidToEachCopy) {
    const MergeCase& c = GetParam();
    EXPECT_EQ(corvane::screens::setup::mergedReplies(c.base, c.mine, c.theirs), c.merged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EqualRepliesUnderAReload,
    ::testing::Values(
        MergeCase{"OneCopyRemoved", {"OK", "OK"}, {"OK"}, {"OK", "OK", "Busy"}, {"OK", "Busy"}},
        MergeCase{"OneCopyAdded", {"OK"}, {"OK", "OK"}, {"Busy", "OK"}, {"Busy", "OK", "OK"}},
        MergeCase{
            "BothCopiesKept", {"OK", "OK"}, {"OK", "OK", "Later"}, {"OK", "OK", "Busy"}, {"OK", "OK", "Busy", "Later"}},
        MergeCase{"OneCopyRenamed", {"OK", "OK"}, {"OK", "Fine"}, {"Busy", "OK", "OK"}, {"Busy", "OK", "Fine"}},
        MergeCase{"TheOtherWriterRemovedACopy", {"OK", "OK"}, {"OK", "OK", "Later"}, {"OK"}, {"OK", "Later"}},
        MergeCase{
            "BothCopiesRemoved", {"OK", "OK", "Later"}, {"Later"}, {"OK", "OK", "Later", "Busy"}, {"Later", "Busy"}},
        // A copy removed elsewhere stays removed beside the one renamed here.
        MergeCase{"RenamedHereRemovedThere", {"OK", "OK"}, {"OK", "Fine"}, {"OK"}, {"Fine"}},
        MergeCase{"RemovedOnBothSides", {"OK", "OK"}, {"OK"}, {"OK"}, {}},
        MergeCase{"TheOnlyCopyRemovedOnBothSides", {"OK", "Busy"}, {"Busy"}, {"Busy"}, {"Busy"}},
        MergeCase{"RemovedThereKeptHere", {"OK", "Busy"}, {"OK", "Busy", "Later"}, {"Busy"}, {"Busy", "Later"}},
        MergeCase{"AddedOnBothSides", {"OK"}, {"OK", "OK"}, {"OK", "OK"}, {"OK", "OK", "OK"}},
        MergeCase{"AddedHereAfterRemovalThere", {"OK", "OK"}, {"OK", "OK", "OK"}, {"OK"}, {"OK", "OK"}},
        MergeCase{"AllRemovedThere", {"OK", "Busy"}, {"OK", "Busy", "Fine"}, {}, {"Fine"}},
        MergeCase{"NothingChangedHere", {"OK", "OK"}, {"OK", "OK"}, {"Busy", "OK"}, {"Busy", "OK"}},
        MergeCase{"AddedCopiesKeepTheirOrder", {}, {"B", "A", "B"}, {"C"}, {"C", "B", "A", "B"}},
        MergeCase{"NothingAnywhere", {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

}  // namespace
