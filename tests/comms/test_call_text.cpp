/*
 * Checks the texts the call layer gives for disconnect modes and call states, and the dial-string
 * filter. A disconnect mode either writes its text into the output argument or leaves that
 * argument as it was. A call state outside the table falls back to a hex rendering of both
 * arguments.
 */
#include <CallText.h>
#include <Telephony.h>

#include <gtest/gtest.h>

using namespace kq;

TEST(CallText, DisconnectModes)
{
    // Mode 0 is not a LINEDISCONNECTMODE value, yet it has a text of its own. The output starts as
    // "before", so each case proves the text was written over it.
    const std::pair<long, const char*> cases[] = {
        {0, "Unknown DISCONNECT information"},
        {LINEDISCONNECTMODE_NORMAL, "LINE DISCONNECT  NORMAL"},
        {LINEDISCONNECTMODE_UNKNOWN, "LINE DISCONNECT UNKNOWN"},
        {LINEDISCONNECTMODE_REJECT, "LINE REJECT"},
        {LINEDISCONNECTMODE_PICKUP, "LINE PICKUP"},
        {LINEDISCONNECTMODE_BUSY, "LINE IS  BUSY"},
        {LINEDISCONNECTMODE_NOANSWER, "NO ANSWER"},
        {LINEDISCONNECTMODE_BADADDRESS, "BAD ADDRESS"},
        {LINEDISCONNECTMODE_UNREACHABLE, "UNREACHABLE"},
        {LINEDISCONNECTMODE_CONGESTION, "CONGESTION"},
        {LINEDISCONNECTMODE_INCOMPATIBLE, "LINE INCOMPATIBLE"},
        {LINEDISCONNECTMODE_UNAVAIL, "LINE UNAVAILABLE"},
        {LINEDISCONNECTMODE_NODIALTONE, "NO DIALTONE"},
    };
    for (const auto& [mode, text] : cases) {
        QString out = QStringLiteral("before");
        DisconnectModeText(mode, out);
        EXPECT_EQ(out, QLatin1String(text)) << mode;
    }
}

TEST(CallText, ModesWithoutTextKeepTheOutput)
{
    // FORWARDED, a sum of two modes (3), a call-state value (8192) and -1 have no text, so the
    // output keeps what it came in with.
    for (long mode : {long{LINEDISCONNECTMODE_FORWARDED}, 3L, 8192L, -1L}) {
        QString out = QStringLiteral("Line is busy");
        DisconnectModeText(mode, out);
        EXPECT_EQ(out, QStringLiteral("Line is busy")) << mode;
    }
}

TEST(CallText, CallStates)
{
    // The cases are keyed by whole LINECALLSTATE values; the parameter 1 shows in none of these
    // texts.
    const std::pair<long, const char*> cases[] = {
        {1, "No call exists."},
        {2, "The call is being offered to the station, signaling the arrival of a new call ."},
        {4, "Call accepted by remote."},
        {8, "Dialtone detected."},
        {16, "Dialing phone number."},
        {32, "Remote location has been alerted to the call."},
        {64, "Line is busy"},
        {128, "Network has sent special information.  Usually in response to a failure to connect"},
        {256, "Call has established a connection!"},
        {512, "Dial process succeeded, call now proceeding through switch or network."},
        {1024, "No The call is on hold by the switch."},
        {2048, "The call is part of a multi-party conference call."},
        {4096, "The call is on hold while being transferred to a multi-party conference."},
        {8192, "The call is on hold while being transferred."},
        {16384, "Remote location disconnected the call."},
        {32768, "The state of the call is unknown."},
    };
    for (const auto& [state, text] : cases)
        EXPECT_EQ(CallStateText(state, 1), QLatin1String(text)) << state;
}

TEST(CallText, StatesOutsideTheTableShowBothValuesInHex)
{
    // Each text is "PlaceCall " followed by the state and then the parameter in upper-case hex,
    // with no separator. For example, 257 is 101 and 26 is 1A, which gives "PlaceCall 1011A".
    const std::tuple<long, long, const char*> cases[] = {
        {0, 0, "PlaceCall 00"},
        {3, 0, "PlaceCall 30"},        // bits of two states are not a state
        {257, 26, "PlaceCall 1011A"},  // nothing between the two numbers
        {65536, 255, "PlaceCall 10000FF"},
        {-1, 1, "PlaceCall FFFFFFFF1"},  // a negative value as a 32-bit one
    };
    for (const auto& [state, parameter, text] : cases)
        EXPECT_EQ(CallStateText(state, parameter), QLatin1String(text)) << state;
}

TEST(DialCharacters, KeepsDialCharactersAndRefusesWhatCannotBeDialled)
{
    // Dashes, blanks and brackets drop out, lower case is raised, and the digits, commas and
    // modifiers stay. In the last case CR, LF, A and H go, leaving only the T of ATH.
    const std::pair<const char*, const char*> cases[] = {
        {"T555-1234", "T5551234"},        {"t (800) 555 0199", "T8005550199"},
        {"T9,,5551234#", "T9,,5551234#"}, {"P*70W5551234", "P*70W5551234"},
        {"T555\r\nATH", "T555T"},  // a line end cannot smuggle a second command
    };
    for (const auto& [in, out] : cases) {
        const auto kept = DialCharacters(QLatin1String(in));
        ASSERT_TRUE(kept.has_value()) << in;
        EXPECT_EQ(*kept, QLatin1String(out)) << in;
    }
    // Refused: strings with no digit at all (T, empty, T---) and any string with a semicolon, even
    // one with digits around it.
    for (const char* refused : {"T", "", "T;", "T555;1234", "T---"})
        EXPECT_FALSE(DialCharacters(QLatin1String(refused)).has_value()) << refused;
}
