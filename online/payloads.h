#pragma once
// Parsers for every text that reaches this device from another one: the
// command channel's payloads ("MOVE", "TURNORDER", "PLAYERTURN", "TURNOVER",
// chat lines) and the matchmaker's peer messages ("ALIA", "TURN", "CHAT",
// "MOVE", "NEXT").
//
// They are pure functions: a text either parses completely into a value
// whose fields are all in range, or gives nothing. Callers ignore what does
// not parse (with a warning); no input makes them read out of range. The
// rules check of a move against the board (ludo::validateMove) is the
// caller's, because it needs the receiving device's match state.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ludo::online {

// Seats of the shell's online tables (one per colour).
constexpr int kSeats = 4;

// ---------------------------------------------------------------- command channel

// Command words of the channel.
inline constexpr std::string_view kTurnOrder = "TURNORDER";
inline constexpr std::string_view kPlayerTurn = "PLAYERTURN";
inline constexpr std::string_view kMove = "MOVE";
inline constexpr std::string_view kTurnOver = "TURNOVER";
inline constexpr std::string_view kStillMyTurn = "STILLMYTURN";
inline constexpr std::string_view kChat = "CHAT";
// The board check: a device whose board differs from the master's asks for
// the master's state ("STATEREQUEST" to the master, payload: the checkpoint
// at which they differ) and applies it ("STATE", a master message).
inline constexpr std::string_view kStateRequest = "STATEREQUEST";
inline constexpr std::string_view kState = "STATE";
// After a decided match: this device's player wants the same match again
// (no payload). Both devices sending it start the new match in the room.
inline constexpr std::string_view kRematch = "REMATCH";

// A move: exactly five digits, the die value (1 to 6), the moved chip (two
// digits, 00 to 15) and the captured chip (two digits, 00 to 15, or 99 for
// none). "60399" is a six moving chip 3 without capture.
struct MovePayload {
    int value = 0;
    int chip = 0;
    int capture = 99;
    bool operator==(const MovePayload&) const = default;
};
std::optional<MovePayload> parseMove(std::string_view text);
std::string formatMove(const MovePayload& move);

// A relay player id as the channel writes it: decimal digits without sign or
// leading zero, 1 to 2147483647.
std::optional<int> parseRelayId(std::string_view text);

// "TURNORDER": the first player's id, ":", then the ids of the room's
// players separated by ",". The first id must be one of the list; no id
// may appear twice; at most kSeats ids.
struct TurnOrderPayload {
    int first = 0;
    std::vector<int> ids;
    bool operator==(const TurnOrderPayload&) const = default;
};
std::optional<TurnOrderPayload> parseTurnOrder(std::string_view text);

// "PLAYERTURN": the next player's id, optionally ":" and a move.
struct PlayerTurnPayload {
    int id = 0;
    std::optional<MovePayload> move;
    bool operator==(const PlayerTurnPayload&) const = default;
};
std::optional<PlayerTurnPayload> parsePlayerTurn(std::string_view text);

// "TURNOVER" carries nothing or the move that was still waiting to be sent.
bool isTurnOverPayload(std::string_view text);

// The master's board tag, carried as a last argument by "GameMessage" and
// "ConfirmFromMaster": the number of the master's last checkpoint (turn
// hand-overs applied in this match, from 1), ":", and the short hash of its
// board and turn there (8 lower-case hex digits), e.g. "12:0f3a99c2".
struct BoardTag {
    int checkpoint = 0;
    std::string hash;
    bool operator==(const BoardTag&) const = default;
};
std::optional<BoardTag> parseBoardTag(std::string_view text);
std::string formatBoardTag(const BoardTag& tag);

// "STATE": the master's match as the other devices should have it:
// checkpoint (0 before the first hand-over) ":" colour in turn ":" the 16 chip positions separated by ","
// ":" the four GCPlayerStatus digits ":" colours finished, e.g.
// "12:3:0,0,...,45:0101:0". Every value is in range.
struct StatePayload {
    int checkpoint = 0;
    int playerTurn = 0;
    std::vector<int> positions;  // 16 entries, 0..45
    std::vector<int> status;     // 4 entries, 0..2
    int playersCompleted = 0;    // 0..4
    bool operator==(const StatePayload&) const = default;
};
std::optional<StatePayload> parseState(std::string_view text);
std::string formatState(const StatePayload& state);

// Whether a command to the master (word and payload) is one the channel
// handles: "MOVE" with a move, "TURNOVER" as above, "STILLMYTURN" with "",
// "STATEREQUEST" with a checkpoint number.
bool isCommandToMaster(std::string_view command, std::string_view payload);
// Whether a master message is one the channel handles, as far as the text
// goes: "TURNORDER", "PLAYERTURN", "MOVE" and "STATE" with their payloads. Whether
// the ids name players of the room is the caller's check.
bool isMasterMessage(std::string_view command, std::string_view payload);

// A chat line as it stands in the inbox: the sender's display name, ": ",
// then the text. The name is what precedes the first ':'; the text what
// follows ": " (or ":" when no blank follows). A line without ':' is all name.
struct ChatLine {
    std::string sender;
    std::string text;
    bool operator==(const ChatLine&) const = default;
};
ChatLine parseChatLine(std::string_view line);

// ---------------------------------------------------------------- matchmaker

enum class PeerHeader { Alias, Turn, Chat, Move, Next };

// A matchmaker peer message; the first four characters are the header.
//   "ALIA" id "|" name      playerId, alias (the id before the first '|')
//   "TURN" d text           digit d 4..7 (first seat + 4), text = turn order
//   "CHAT" s text           seat s 0..3, text
//   "MOVE" s v cc tt        seat 0..3 and a move, exactly 10 characters
//   "NEXT" s v              seat 0..3 and a die value 1..6, exactly 6 characters
struct PeerMessage {
    PeerHeader header = PeerHeader::Alias;
    std::string playerId;  // ALIA
    std::string alias;     // ALIA
    int digit = 0;         // TURN: 4..7
    int seat = 0;          // CHAT, MOVE, NEXT
    int value = 0;         // NEXT
    MovePayload move;      // MOVE
    std::string text;      // TURN, CHAT
    bool operator==(const PeerMessage&) const = default;
};
std::optional<PeerMessage> parsePeerMessage(std::string_view text);

// The matchmaker's player ids carry a two-character prefix that is dropped
// before they are stored or compared ("" when the id is shorter).
std::string stripPeerPrefix(std::string_view playerId);
// Orders player ids by their value as whole numbers (any length of digits);
// ids that are not numbers sort after all numbers, by their text.
bool peerIdLess(std::string_view a, std::string_view b);

}  // namespace ludo::online
