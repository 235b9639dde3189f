/*
 * Turns texts received from another device into checked values and writes the matching texts for
 * sending. Each parser refuses at the first part that breaks its format, and the returned values
 * own their strings, so they outlive the text they came from. Larger formats are built from
 * smaller ones: a player's turn and a peer move both go through parseMove, and checkpoint numbers
 * go through parseRelayId. isCommandToMaster and isMasterMessage run the same parsers and keep
 * only the yes or no.
 */
#include "online/payloads.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace ludo::online {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text must be refused explicitly, because all_of is true for an empty range and callers
// read the first character after this check.
bool allDigits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// Checks nothing itself: callers have already made sure of digits only and at most two of them, so
// the int cannot overflow.
int digitsValue(std::string_view s) {
    int v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

constexpr int kLastChip = 15;
constexpr int kNoCapture = 99;

// Splits at every ',' (an empty text gives one empty part).
std::vector<std::string_view> splitCommas(std::string_view s) {
    // The parts are views into s and are valid only as long as its text. Empty parts are kept:
    // "1,,2" gives three, and the number parsers then refuse the middle one.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t comma = s.find(',', start);
        if (comma == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

std::optional<MovePayload> parseMove(std::string_view text) {
    // The length check comes before the fixed offsets below. "60399" splits into value 6, chip 03
    // and capture 99.
    if (text.size() != 5 || !allDigits(text)) return std::nullopt;
    MovePayload m;
    m.value = text[0] - '0';
    m.chip = digitsValue(text.substr(1, 2));
    m.capture = digitsValue(text.substr(3, 2));
    if (m.value < 1 || m.value > 6) return std::nullopt;
    if (m.chip > kLastChip) return std::nullopt;
    // 16 to 98 name neither a chip nor "no capture" and are refused.
    if (m.capture > kLastChip && m.capture != kNoCapture) return std::nullopt;
    return m;
}

std::string formatMove(const MovePayload& move) {
    char buf[16];
    // For values that are not negative, the remainders keep the text at exactly five digits, the
    // only length parseMove accepts.
    std::snprintf(buf, sizeof buf, "%d%02d%02d", move.value % 10, move.chip % 100, move.capture % 100);
    return buf;
}

std::optional<int> parseRelayId(std::string_view text) {
    // Refusing a leading zero also refuses "0" itself. The limit of ten digits keeps the sum below
    // well inside a long long.
    if (!allDigits(text) || text.size() > 10 || text[0] == '0') return std::nullopt;
    long long v = 0;
    for (char c : text) v = v * 10 + (c - '0');
    // Ten digits can still be too large for an int: 2147483648 gets this far and is refused here.
    if (v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<TurnOrderPayload> parseTurnOrder(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto first = parseRelayId(text.substr(0, colon));
    if (!first) return std::nullopt;
    TurnOrderPayload t;
    t.first = *first;
    // With nothing after the colon there is one empty part, which parseRelayId refuses, so an
    // accepted order has at least one id.
    for (std::string_view part : splitCommas(text.substr(colon + 1))) {
        auto id = parseRelayId(part);
        if (!id) return std::nullopt;
        if (std::find(t.ids.begin(), t.ids.end(), *id) != t.ids.end()) return std::nullopt;
        t.ids.push_back(*id);
        if (static_cast<int>(t.ids.size()) > kSeats) return std::nullopt;
    }
    // "7:3,7" is accepted with 7 going first, while "5:3,7" is refused because 5 has no place in
    // the list.
    if (std::find(t.ids.begin(), t.ids.end(), t.first) == t.ids.end()) return std::nullopt;
    return t;
}

std::optional<PlayerTurnPayload> parsePlayerTurn(std::string_view text) {
    size_t colon = text.find(':');
    PlayerTurnPayload p;
    // Without a colon the position is npos, and substr then takes the whole text as the id.
    auto id = parseRelayId(text.substr(0, colon));
    if (!id) return std::nullopt;
    p.id = *id;
    if (colon != std::string_view::npos) {
        p.move = parseMove(text.substr(colon + 1));
        // A colon must be followed by a valid move: "12:" is refused, not read as a turn without
        // one.
        if (!p.move) return std::nullopt;
    }
    return p;
}

std::optional<BoardTag> parseBoardTag(std::string_view text) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // The checkpoint follows the rules of a relay id, so 0 and leading zeros are refused here,
    // although parseState does accept checkpoint 0.
    auto n = parseRelayId(text.substr(0, colon));
    std::string_view hash = text.substr(colon + 1);
    if (!n || hash.size() != 8) return std::nullopt;
    for (char c : hash)
        if (!isDigit(c) && (c < 'a' || c > 'f')) return std::nullopt;
    return BoardTag{*n, std::string(hash)};
}

std::string formatBoardTag(const BoardTag& tag) { return std::to_string(tag.checkpoint) + ":" + tag.hash; }

std::optional<StatePayload> parseState(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t colon; (colon = text.find(':', start)) != std::string_view::npos; start = colon + 1)
        fields.push_back(text.substr(start, colon - start));
    fields.push_back(text.substr(start));
    if (fields.size() != 5) return std::nullopt;
    // Reads a number of one or two digits up to max. A leading zero is refused, so "7" passes and
    // "07" does not, which matches what formatState writes.
    auto small = [](std::string_view f, int max) -> std::optional<int> {
        if (!allDigits(f) || f.size() > 2 || (f.size() == 2 && f[0] == '0')) return std::nullopt;
        int v = digitsValue(f);
        if (v > max) return std::nullopt;
        return v;
    };
    StatePayload st;
    // Checkpoint 0: no hand-over yet in this match.
    auto n = fields[0] == "0" ? std::optional<int>(0) : parseRelayId(fields[0]);
    auto turn = small(fields[1], kSeats - 1);
    // This is a count, not an index, so kSeats itself is allowed, unlike for the colour in turn.
    auto done = small(fields[4], kSeats);
    if (!n || !turn || !done) return std::nullopt;
    st.checkpoint = *n;
    st.playerTurn = *turn;
    st.playersCompleted = *done;
    std::vector<std::string_view> positions = splitCommas(fields[2]);
    if (positions.size() != kLastChip + 1) return std::nullopt;
    for (std::string_view p : positions) {
        auto v = small(p, 45);
        if (!v) return std::nullopt;
        st.positions.push_back(*v);
    }
    // The status digits stand together without separators, one per colour: "0101" gives 0, 1, 0,
    // 1.
    if (fields[3].size() != kSeats) return std::nullopt;
    for (char c : fields[3]) {
        if (c < '0' || c > '2') return std::nullopt;
        st.status.push_back(c - '0');
    }
    return st;
}

// Writes whatever it is given without checking it. A state with other than 16 positions or 4
// status entries gives a text that parseState refuses.
std::string formatState(const StatePayload& st) {
    std::string s = std::to_string(st.checkpoint) + ":" + std::to_string(st.playerTurn) + ":";
    // The comma goes before each entry but the first, since a trailing one would be read back as
    // an extra empty position.
    for (size_t i = 0; i < st.positions.size(); ++i) s += (i ? "," : "") + std::to_string(st.positions[i]);
    s += ":";
    for (int v : st.status) s += std::to_string(v);
    return s + ":" + std::to_string(st.playersCompleted);
}

bool isTurnOverPayload(std::string_view text) { return text.empty() || parseMove(text).has_value(); }

bool isCommandToMaster(std::string_view command, std::string_view payload) {
    if (command == kMove) return parseMove(payload).has_value();
    if (command == kTurnOver) return isTurnOverPayload(payload);
    if (command == kStillMyTurn) return payload.empty();
    if (command == kStateRequest) return parseRelayId(payload).has_value();
    if (command == kRematch) return payload.empty();
    // Words not listed above are refused whatever their payload, and that includes "CHAT".
    return false;
}

bool isMasterMessage(std::string_view command, std::string_view payload) {
    if (command == kTurnOrder) return parseTurnOrder(payload).has_value();
    if (command == kPlayerTurn) return parsePlayerTurn(payload).has_value();
    if (command == kMove) return parseMove(payload).has_value();
    if (command == kState) return parseState(payload).has_value();
    if (command == kRematch) return payload.empty();
    return false;
}

ChatLine parseChatLine(std::string_view line) {
    ChatLine c;
    // Only the first colon separates: "Guest1234: at 5:30" gives the sender "Guest1234" and the
    // text "at 5:30".
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        c.sender = std::string(line);
        return c;
    }
    c.sender = std::string(line.substr(0, colon));
    std::string_view rest = line.substr(colon + 1);
    // At most one blank is dropped; further ones belong to the text.
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    c.text = std::string(rest);
    return c;
}

// ---------------------------------------------------------------- matchmaker

std::optional<PeerMessage> parsePeerMessage(std::string_view text) {
    // Four characters are enough for the header; body is then empty, so the branches below test
    // its size before reading from it.
    if (text.size() < 4) return std::nullopt;
    std::string_view head = text.substr(0, 4);
    std::string_view body = text.substr(4);
    PeerMessage m;
    if (head == "ALIA") {
        size_t bar = body.find('|');
        if (bar == std::string_view::npos) return std::nullopt;
        m.header = PeerHeader::Alias;
        m.playerId = std::string(body.substr(0, bar));
        m.alias = std::string(body.substr(bar + 1));
        return m;
    }
    if (head == "TURN") {
        if (body.empty() || body[0] < '4' || body[0] > '7') return std::nullopt;
        m.header = PeerHeader::Turn;
        m.digit = body[0] - '0';
        m.text = std::string(body.substr(1));
        return m;
    }
    if (head == "CHAT") {
        // '0' + kSeats is '4', the first character past the last seat.
        if (body.empty() || body[0] < '0' || body[0] >= '0' + kSeats) return std::nullopt;
        m.header = PeerHeader::Chat;
        m.seat = body[0] - '0';
        m.text = std::string(body.substr(1));
        return m;
    }
    if (head == "MOVE") {
        if (body.size() != 6 || body[0] < '0' || body[0] >= '0' + kSeats) return std::nullopt;
        // The five characters after the seat have the channel's move format: "MOVE260399" is seat
        // 2 moving chip 3 by a six, without capture.
        auto move = parseMove(body.substr(1));
        if (!move) return std::nullopt;
        m.header = PeerHeader::Move;
        m.seat = body[0] - '0';
        m.move = *move;
        return m;
    }
    if (head == "NEXT") {
        if (body.size() != 2 || body[0] < '0' || body[0] >= '0' + kSeats) return std::nullopt;
        if (body[1] < '1' || body[1] > '6') return std::nullopt;
        m.header = PeerHeader::Next;
        m.seat = body[0] - '0';
        m.value = body[1] - '0';
        return m;
    }
    return std::nullopt;
}

std::string stripPeerPrefix(std::string_view playerId) {
    return playerId.size() <= 2 ? std::string() : std::string(playerId.substr(2));
}

// A strict order that can be used for sorting: "007" and "7" have the same value, so neither is
// less than the other.
bool peerIdLess(std::string_view a, std::string_view b) {
    bool na = allDigits(a), nb = allDigits(b);
    if (na != nb) return na;  // numbers first
    if (!na) return a < b;
    // Without leading zeros the longer number is the larger one. An id of zeros only becomes "0",
    // so it still has a digit to compare.
    auto strip = [](std::string_view s) {
        size_t z = s.find_first_not_of('0');
        return z == std::string_view::npos ? std::string_view("0") : s.substr(z);
    };
    a = strip(a);
    b = strip(b);
    // Comparing lengths first puts "9" before "10" and never converts to an integer, so long ids
    // cannot overflow. At equal length, text order is number order.
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace ludo::online
