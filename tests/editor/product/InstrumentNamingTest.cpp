/*
 * Checks how typed recording details become the text stored about an instrument, and how the
 * naming dialog collects them. The first tests call the text functions directly: the signal chain
 * is put on one line, then joined with the other filled fields. The later ones open the dialog,
 * fill its controls, answer it and look at what reaches the continuation. A recording seam answers
 * in place, while the real seam closes its window through the message loop and so needs pumping
 * before the result is read. The layout tests build the form and the conversion option on their
 * own, without a dialog.
 */
#include "editor/product/InstrumentAboutText.h"
#include "editor/product/InstrumentNaming.h"

#include "editor/RecordingDialogSeam.h"
#include "editor/tools/ToolWindowTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// The three bytes are U+2192 in UTF-8. They must go through fromUTF8, since juce::String's plain
// const char* constructor expects ASCII.
const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92");

juce::String u (const char* text) { return juce::String::fromUTF8 (text); }

// What the continuation was given. Tests keep it in a std::optional, so "never called" stays
// distinct from "called with empty text and no conversion".
struct Answer
{
    juce::String name, about;
    bool convert = false;
};
} // namespace

// The typed text is cut at "->", "=>" and U+2192, each piece is trimmed, empty pieces are dropped
// and the rest are joined with a spaced arrow. Dropping empty pieces is what makes neighbouring
// arrows count as one and leading or trailing ones vanish.
TEST (InstrumentAboutText, SignalChainTable)
{
    struct Case { const char* typed; const char* line; };
    // Two rows show the limits of the matching. In "a --> b" the arrow is found at the second
    // hyphen, so the first stays with its piece and gives "a -" before the arrow. In "a - > b" the
    // space keeps the two characters from being an arrow at all. In "one\r\ntwo" CR and LF each
    // become a space, hence the two spaces.
    const Case cases[] {
        { "Rhodes => Teac Model 10\n-> Pro Tools", "Rhodes \xe2\x86\x92 Teac Model 10 \xe2\x86\x92 Pro Tools" },
        { "mic->pre->tape", "mic \xe2\x86\x92 pre \xe2\x86\x92 tape" },
        { "mic=>pre", "mic \xe2\x86\x92 pre" },
        { "mic \xe2\x86\x92 pre", "mic \xe2\x86\x92 pre" },
        { "mic \xe2\x86\x92-> pre", "mic \xe2\x86\x92 pre" },                // U+2192 next to "->": one arrow
        { " -> -> \xe2\x86\x92 => ", "" },                                       // only arrows
        { "->", "" },
        { "", "" },
        { "   ", "" },
        { "one\r\ntwo", "one  two" },                                            // line breaks are spaces, kept inside a piece
        { "tube\tamp -> desk", "tube\tamp \xe2\x86\x92 desk" },
        { "-> mic ->", "mic" },
        { "a --> b", "a - \xe2\x86\x92 b" },
        { "a - > b", "a - > b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (normaliseSignalChain (u (c.typed)), u (c.line)) << c.typed;
}

// Each filled part takes one line, and an empty part leaves neither a label nor a blank line.
// Place and time share the "Recorded" line: "at" appears only with a place, the comma only when
// both are there.
TEST (InstrumentAboutText, AboutTextTable)
{
    struct Case { const char* name; InstrumentAboutFields fields; const char* text; };
    // The five strings are, in order, instrument, signal chain, place, time and anything else. A
    // field counts as empty after trimming, and a chain of nothing but arrows counts as empty too.
    // Line breaks inside the last field are kept, unlike those in the chain.
    const Case cases[] {
        { "all empty", {}, "" },
        { "only spaces", { "  ", " \n ", "\t", " ", "\r\n" }, "" },
        { "instrument", { "  Upright piano ", "", "", "", "" }, "Instrument: Upright piano" },
        { "chain", { "", "Rhodes => Teac Model 10\n-> Pro Tools", "", "", "" },
          "Signal chain: Rhodes \xe2\x86\x92 Teac Model 10 \xe2\x86\x92 Pro Tools" },
        { "chain of arrows only", { "Piano", " -> => ", "", "", "" }, "Instrument: Piano" },
        { "place and time", { "", "", " the hall ", " October 2026 ", "" }, "Recorded at the hall, October 2026" },
        { "place only", { "", "", "the hall", "", "" }, "Recorded at the hall" },
        { "time only", { "", "", "", "October 2026", "" }, "Recorded October 2026" },
        { "anything else, two lines", { "", "", "", "", "  lid closed\nsoft pedal  " }, "lid closed\nsoft pedal" },
        { "everything", { "Piano", "mic -> desk", "home", "2026", "Soft" },
          "Instrument: Piano\nSignal chain: mic \xe2\x86\x92 desk\nRecorded at home, 2026\nSoft" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (buildInstrumentAboutText (c.fields), u (c.text)) << c.name;
}

TEST (InstrumentAboutText, LongAndOddInputKeepsTheRules)
{
    // Length must not matter: 10000 characters without an arrow come back uncut, and 5000 arrows
    // in a row still reduce to nothing.
    const auto longPiece = juce::String::repeatedString ("x", 10000);
    EXPECT_EQ (normaliseSignalChain (longPiece), longPiece);
    const auto arrows = juce::String::repeatedString ("->", 5000);
    EXPECT_EQ (normaliseSignalChain (arrows), "");

    juce::String chain;
    for (int i = 0; i < 2000; ++i)
        chain << "p" << i << (i % 3 == 0 ? "=>" : i % 3 == 1 ? "\n->" : " " + arrow);
    const auto line = normaliseSignalChain (chain);
    EXPECT_TRUE (line.startsWith ("p0 " + arrow + " p1 " + arrow + " p2"));
    EXPECT_TRUE (line.endsWith ("p1999"));
    EXPECT_FALSE (line.containsAnyOf ("\r\n"));
    EXPECT_FALSE (line.contains ("->") || line.contains ("=>"));

    const auto text = buildInstrumentAboutText ({ longPiece, "", "", "", "" });
    EXPECT_EQ (text, "Instrument: " + longPiece);
}

// The alert hands the name as typed, the about text and the conversion choice on when confirmed,
// nothing when cancelled; either way the window is deleted.
TEST (InstrumentNaming, ConfirmHandsTheAnswerOnAndCancelCallsNothing)
{
    // 1 is the result of "Save" and 0 that of "Cancel". Both passes type the same input, so only
    // the result can decide whether the continuation runs.
    for (const auto result : { 1, 0 })
    {
        SCOPED_TRACE (result);
        TestSupport::RecordingDialogSeam seam;
        juce::Component editor;
        std::optional<Answer> answer;
        // The returned pointer turns null once the window is deleted, which is how the test sees
        // the deletion.
        auto shown = showNameInstrumentDialog (seam, &editor, "Name the instrument", "Give it a name",
                                               [&] (const juce::String& n, const juce::String& a, bool c) { answer = Answer { n, a, c }; });
        ASSERT_EQ (seam.alerts.size(), 1u);
        auto& alert = seam.lastAlert();
        EXPECT_EQ (alert.request.title, "Name the instrument");
        EXPECT_EQ (alert.request.associatedComponent, &editor);
        ASSERT_EQ (alert.request.buttons.size(), 2u);
        EXPECT_EQ (alert.request.buttons[0].text, "Save");
        EXPECT_EQ (alert.request.buttons[0].result, 1);
        EXPECT_EQ (alert.request.buttons[1].text, "Cancel");
        EXPECT_EQ (alert.request.buttons[1].result, 0);

        // This reference, and the form and option found through it, are good only until the alert
        // is answered, because answering deletes the window. All typing and checking of controls
        // therefore comes before answerAlert.
        auto& window = *alert.window;
        ASSERT_NE (window.getTextEditor ("instrumentName"), nullptr);
        // The outer spaces are there to show that the name is passed on untrimmed, while the about
        // fields are trimmed.
        window.getTextEditor ("instrumentName")->setText ("  Felt Piano ");
        ASSERT_EQ (window.getNumCustomComponents(), 2);
        auto* form = dynamic_cast<InstrumentAboutForm*> (window.getCustomComponent (0));
        auto* option = dynamic_cast<ConvertSamplesOption*> (window.getCustomComponent (1));
        ASSERT_NE (form, nullptr);
        ASSERT_NE (option, nullptr);
        // These names are the captions and also the keys that getField and getCaption look up, so
        // changing one changes all three.
        EXPECT_EQ (InstrumentAboutForm::fieldNames(), juce::StringArray ({ "Instrument", "Signal chain", "Recorded at", "When", "Anything else" }));
        for (const auto& name : InstrumentAboutForm::fieldNames())
        {
            ASSERT_NE (form->getField (name), nullptr) << name;
            EXPECT_TRUE (form->getField (name)->getTextToShowWhenEmpty().startsWith ("e.g.")) << name;
        }
        // Only two of the five fields are filled, so the expected text also proves that the empty
        // ones add no line.
        form->getField ("Signal chain")->setText ("mic => desk");
        form->getField ("When")->setText ("October 2026");
        EXPECT_EQ (option->getToggle().getButtonText(), "Convert the samples to 16-bit / 44.1 kHz (for games on older devices)");
        // No notification is sent, so the answer can be right only if the toggle's state is read
        // when the alert is answered.
        option->getToggle().setToggleState (true, juce::dontSendNotification);

        seam.answerAlert (0, result);
        EXPECT_EQ (shown.getComponent(), nullptr);
        EXPECT_EQ (answer.has_value(), result == 1);
        if (answer.has_value())
        {
            EXPECT_EQ (answer->name, "  Felt Piano ");
            EXPECT_EQ (answer->about, "Signal chain: mic " + arrow + " desk\nRecorded October 2026");
            EXPECT_TRUE (answer->convert);
        }
    }
}

// The handler on a window without the form or the option: empty text, no conversion; and on the
// real seam the window deletes itself after answering.
TEST (InstrumentNaming, HandlerReadsWhatTheWindowHas)
{
    // The window lives on the stack and is handed to the handler twice, so the handler itself must
    // not delete it. It also lacks the name editor, which is why the name comes back empty.
    juce::AlertWindow bare ("t", "m", juce::MessageBoxIconType::NoIcon);
    std::optional<Answer> answer;
    const NameInstrumentContinuation keep = [&] (const juce::String& n, const juce::String& a, bool c) { answer = Answer { n, a, c }; };
    handleNameInstrumentResult (1, bare, keep);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->name, "");
    EXPECT_EQ (answer->about, "");
    EXPECT_FALSE (answer->convert);
    handleNameInstrumentResult (1, bare, nullptr);   // no continuation: nothing to call

    // Without the reset, the answer from the bare window would satisfy the has_value check below
    // even if the dialog never called back.
    answer.reset();
    auto shown = showNameInstrumentDialog (vesk::realDialogSeam(), nullptr, "Name", "", keep);
    ASSERT_NE (shown.getComponent(), nullptr);
    shown->getTextEditor ("instrumentName")->setText ("Bells");
    shown->triggerButtonClick ("Save");
    // The click is answered through the message loop. The loop stops as soon as the window is
    // gone, and the limit of 100 rounds turns a window that never closes into a failed check
    // instead of a hang.
    for (int i = 0; i < 100 && shown != nullptr; ++i)
        ToolWindowTest::pumpFor (10);
    EXPECT_EQ (shown.getComponent(), nullptr);
    ASSERT_TRUE (answer.has_value());
    EXPECT_EQ (answer->name, "Bells");
}

TEST (InstrumentNaming, TheFormShowsFiveCaptionedFieldsWithTheirHints)
{
    InstrumentAboutForm form;
    // The form gives itself this size on construction; an AlertWindow arranges custom components
    // by the size they already have.
    EXPECT_EQ (form.getWidth(), 460);
    EXPECT_EQ (form.getHeight(), 208);
    // In the same order as fieldNames(), since one index reads both.
    const juce::StringArray hints { "e.g. 1973 Fender Rhodes Stage Piano", "e.g. Rhodes -> Teac Model 10 -> Pro Tools",
                                    "e.g. Orvandel Studios", "e.g. October 2026",
                                    "e.g. tuning, who played it, microphones, quirks" };
    for (int i = 0; i < 5; ++i)
    {
        const auto name = InstrumentAboutForm::fieldNames()[i];
        SCOPED_TRACE (name);
        auto* field = form.getField (name);
        auto* caption = form.getCaption (name);
        ASSERT_NE (field, nullptr);
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getText(), name);
        EXPECT_TRUE (caption->getFont().isBold());
        EXPECT_FLOAT_EQ (caption->getFont().getHeight(), 14.0f);
        EXPECT_FLOAT_EQ (field->getFont().getHeight(), 14.0f);
        EXPECT_EQ (field->getTextToShowWhenEmpty(), hints[i]);
        // Only the signal chain, at index 1, takes several lines.
        EXPECT_EQ (field->isMultiLine(), i == 1);
        EXPECT_FALSE (field->getReturnKeyStartsNewLine());
        EXPECT_TRUE (field->isEmpty());
    }

    // Return in the signal chain starts no new line.
    auto* chain = form.getField ("Signal chain");
    // With the caret at the end, a Return that was inserted would leave "mic\n". The field being
    // multi-line is not enough to prevent that, so this checks the key itself.
    chain->setText ("mic");
    chain->moveCaretToEnd();
    chain->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (chain->getText(), "mic");
}

TEST (InstrumentNaming, FormAndOptionLayOutTheirRowsAlsoWhenShort)
{
    using R = juce::Rectangle<int>;
    struct FormCase { int width, height; std::vector<R> captions, fields; };
    // Rows are 34 high, the signal chain's 62, stacked from y = 2. A field sits 3 pixels inside
    // its row at top and bottom: 34 - 6 = 28 and 62 - 6 = 56. At height 80 the rows end at 78, so
    // the second gets 78 - 36 = 42 and its field 36; later rows have height 0, and their fields
    // stop at 0 rather than going negative.
    const FormCase formCases[] {
        { 460, 208,
          { { 0, 2, 104, 34 }, { 0, 36, 104, 62 }, { 0, 98, 104, 34 }, { 0, 132, 104, 34 }, { 0, 166, 104, 34 } },
          { { 104, 5, 356, 28 }, { 104, 39, 356, 56 }, { 104, 101, 356, 28 }, { 104, 135, 356, 28 }, { 104, 169, 356, 28 } } },
        // The rows keep within 2 pixels of the bottom; those below get nothing.
        { 460, 80,
          { { 0, 2, 104, 34 }, { 0, 36, 104, 42 }, { 0, 78, 104, 0 }, { 0, 78, 104, 0 }, { 0, 78, 104, 0 } },
          { { 104, 5, 356, 28 }, { 104, 39, 356, 36 }, { 104, 81, 356, 0 }, { 104, 81, 356, 0 }, { 104, 81, 356, 0 } } },
        // Narrower than the caption column: the captions take it all.
        { 60, 208,
          { { 0, 2, 60, 34 }, { 0, 36, 60, 62 }, { 0, 98, 60, 34 }, { 0, 132, 60, 34 }, { 0, 166, 60, 34 } },
          { { 60, 5, 0, 28 }, { 60, 39, 0, 56 }, { 60, 101, 0, 28 }, { 60, 135, 0, 28 }, { 60, 169, 0, 28 } } },
    };
    for (const auto& c : formCases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        InstrumentAboutForm form;
        form.setSize (c.width, c.height);
        for (int i = 0; i < 5; ++i)
        {
            const auto name = InstrumentAboutForm::fieldNames()[i];
            EXPECT_EQ (form.getCaption (name)->getBounds(), c.captions[(size_t) i]) << name;
            EXPECT_EQ (form.getField (name)->getBounds(), c.fields[(size_t) i]) << name;
        }
    }

    struct OptionCase { int height; R toggle, note; };
    // The toggle takes up to 24 pixels, then a gap of 2, then the note: 24 + 2 + 55 = 81. At 25
    // only one pixel of the gap is left and the note gets nothing; at 10 the toggle has the whole
    // height.
    const OptionCase optionCases[] {
        { 81, { 0, 0, 460, 24 }, { 0, 26, 460, 55 } },
        { 25, { 0, 0, 460, 24 }, { 0, 25, 460, 0 } },
        { 10, { 0, 0, 460, 10 }, { 0, 10, 460, 0 } },
    };
    for (const auto& c : optionCases)
    {
        SCOPED_TRACE (c.height);
        ConvertSamplesOption option;
        EXPECT_EQ (option.getBounds(), R (0, 0, 460, 81));
        option.setSize (460, c.height);
        EXPECT_EQ (option.getToggle().getBounds(), c.toggle);
        EXPECT_EQ (option.getNote().getBounds(), c.note);
    }

    ConvertSamplesOption option;
    EXPECT_FALSE (option.isSelected());
    EXPECT_TRUE (option.getNote().getText().startsWith ("Off keeps your samples exactly as you recorded them."));
    EXPECT_TRUE (option.getNote().getText().endsWith ("your original files are not touched."));
    EXPECT_FLOAT_EQ (option.getNote().getFont().getHeight(), 12.5f);
    EXPECT_EQ (option.getNote().findColour (juce::Label::textColourId), juce::Colour (0xff808080));
    EXPECT_EQ (option.getNote().getJustificationType(), juce::Justification (juce::Justification::topLeft));
    // A minimum scale of 1 keeps the label from squeezing its letters to make the note fit.
    EXPECT_FLOAT_EQ (option.getNote().getMinimumHorizontalScale(), 1.0f);
}

// Return in any field presses "Save" and Escape "Cancel", as the window's keys reach the alert.
TEST (InstrumentNaming, ReturnInAnyFieldSavesAndEscapeCancels)
{
    // The alert's own name editor joins the form's five fields, so each key is tried from six
    // places, with a new dialog every time because an answer closes it.
    juce::StringArray fields { "instrumentName" };
    fields.addArray (InstrumentAboutForm::fieldNames());
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        for (const auto& name : fields)
        {
            SCOPED_TRACE (name + (key == juce::KeyPress::returnKey ? " Return" : " Escape"));
            std::optional<Answer> answer;
            auto shown = showNameInstrumentDialog (vesk::realDialogSeam(), nullptr, "Name", instrumentNameQuestion,
                                                   [&] (const juce::String& n, const juce::String& a, bool c) { answer = Answer { n, a, c }; },
                                                   "Proposed");
            ASSERT_NE (shown.getComponent(), nullptr);
            auto* form = dynamic_cast<InstrumentAboutForm*> (shown->getCustomComponent (0));
            ASSERT_NE (form, nullptr);
            // The name editor belongs to the alert and the others to the form, so they are looked
            // up in different places.
            juce::Component* field = name == "instrumentName" ? (juce::Component*) shown->getTextEditor (name)
                                                             : (juce::Component*) form->getField (name);
            ASSERT_NE (field, nullptr);
            EXPECT_EQ (shown->getTextEditor ("instrumentName")->getText(), "Proposed");

            // As the window's peer does: from the field up until someone takes the key.
            bool taken = false;
            // The step to the parent runs once more after the key is taken, so this relies on the
            // window being deleted later, by the message loop, and not inside keyPressed.
            for (auto* c = field; c != nullptr && ! taken; c = c->getParentComponent())
                taken = c->keyPressed (juce::KeyPress (key));
            EXPECT_TRUE (taken);
            for (int i = 0; i < 100 && shown != nullptr; ++i)
                ToolWindowTest::pumpFor (10);
            EXPECT_EQ (shown.getComponent(), nullptr);
            EXPECT_EQ (answer.has_value(), key == juce::KeyPress::returnKey);
            if (answer.has_value())
            {
                EXPECT_EQ (answer->name, "Proposed");
                EXPECT_FALSE (answer->convert) << "the toggle starts off";
                EXPECT_EQ (answer->about, "");
            }
        }
    }
}

// Ticked with the mouse, the conversion box has the keyboard focus; Return then saves with the box
// as ticked, rather than unticking it as the framework's buttons do on Return.
TEST (InstrumentNaming, ReturnOnTheTickedConvertBoxSavesWithIt)
{
    std::optional<Answer> answer;
    auto shown = showNameInstrumentDialog (vesk::realDialogSeam(), nullptr, "Name", instrumentNameQuestion,
                                           [&] (const juce::String& n, const juce::String& a, bool c) { answer = Answer { n, a, c }; },
                                           "Proposed");
    ASSERT_NE (shown.getComponent(), nullptr);
    ConvertSamplesOption* option = nullptr;
    // Searched by type, so the test does not depend on where the option stands among the custom
    // components.
    for (int i = 0; i < shown->getNumCustomComponents() && option == nullptr; ++i)
        option = dynamic_cast<ConvertSamplesOption*> (shown->getCustomComponent (i));
    ASSERT_NE (option, nullptr);
    auto& box = option->getToggle();
    box.setToggleState (true, juce::dontSendNotification);

    bool taken = false;
    // Starts at the box itself, which gets the key before its parents. A JUCE button takes Return
    // as a click and reports it as handled, so "taken" alone proves little; the answer arriving
    // with convert still true is what shows that the dialog was saved.
    for (auto* c = static_cast<juce::Component*> (&box); c != nullptr && ! taken; c = c->getParentComponent())
        taken = c->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (taken);
    for (int i = 0; i < 100 && shown != nullptr; ++i)
        ToolWindowTest::pumpFor (10);
    ASSERT_TRUE (answer.has_value());
    EXPECT_TRUE (answer->convert);
}
