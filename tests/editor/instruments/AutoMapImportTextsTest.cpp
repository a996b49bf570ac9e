/*
 * Feeds hand-made result lists, with no audio or files, to the rule that decides whether an import
 * has to be looked over.
 */
#include "editor/instruments/AutoMapImportFlow.h"

#include <gtest/gtest.h>

// Which results send a melodic import to the results window.
TEST (AutoMapImportTexts, ReviewIsNeededForADisagreementNotPlacedOnTheKeyboardByTheUser)
{
    auto result = [] (int status, bool byUser, int placed)
    {
        AutoMapping::FileResult r;
        r.status = status;
        r.placedByUser = byUser;
        r.placedNote = placed;
        return r;
    };
    struct Case { const char* name; AutoMapping::Results results; bool review; };
    // One result is enough to ask for review. Status 0 does not ask, even at note -1. Another
    // status does, unless the user put the file on a key: status 1 at 61 passes, status 5 at -1
    // does not.
    const Case cases[] {
        { "none", {}, false },
        { "all agree", { result (0, false, 60), result (0, false, 62) }, false },
        { "one detected instead", { result (0, false, 60), result (1, false, 62) }, true },
        { "not placed", { result (5, false, -1) }, true },
        { "placed by the user on a key", { result (1, true, 61) }, false },
        { "placed by the user off the keyboard", { result (5, true, -1) }, true },
        { "agreeing and off the keyboard", { result (0, true, -1) }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AutoMapImportTexts::needsReview (c.results), c.review) << c.name;
}
