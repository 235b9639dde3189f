/*
 * Walks the arguments with one index that next() and value() both advance, and parses numbers by
 * checking errno and where the conversion stopped.
 */
#include "base/flags.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace base {

ArgReader::ArgReader(std::vector<std::string> args, EqualsForm equals) : args_(std::move(args)), equals_(equals) {}

ArgReader::ArgReader(int argc, char** argv, EqualsForm equals)
    : ArgReader(argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>(), equals) {}

bool ArgReader::next() {
    // The first call stays on argument 0; only later calls advance.
    if (started_) ++at_;
    started_ = true;
    return at_ < args_.size();
}

std::string ArgReader::name() const {
    const std::string& a = arg();
    if (equals_ == EqualsForm::Accepted)
        if (std::size_t eq = a.find('='); eq != std::string::npos) return a.substr(0, eq);
    return a;
}

// "--port=80" gives "80" without moving on, "--port=" gives an empty value and still succeeds, and
// "--port 80" steps onto "80" so next() goes past it.
bool ArgReader::value(std::string& out) {
    const std::string& a = arg();
    if (equals_ == EqualsForm::Accepted) {
        if (std::size_t eq = a.find('='); eq != std::string::npos) {
            out = a.substr(eq + 1);
            return true;
        }
    }
    if (at_ + 1 >= args_.size()) return false;
    out = args_[++at_];
    return true;
}

bool parseSigned(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would refuse a good
    // number.
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
    // strtoull accepts "-1" and wraps it to the largest value, hence the test beforehand.
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

bool parseDouble(const std::string& text, double min, double max, double& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // NaN compares false with both bounds, so only isfinite catches it.
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace base
