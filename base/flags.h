#pragma once
// Reading a command line flag by flag, the same way in the game and both
// servers: each program names its own flags and words its own errors, this
// only walks the arguments and reads numbers strictly.
//
//   base::ArgReader args(argc, argv, base::ArgReader::EqualsForm::Accepted);
//   while (args.next()) {
//       if (args.name() == "--port") { std::string v; if (!args.value(v)) ...; }
//   }
#include <cstdint>
#include <string>
#include <vector>

namespace base {

class ArgReader {
public:
    // Whether "--flag=value" is read as the flag and its value.
    enum class EqualsForm { Accepted, NotAccepted };

    ArgReader(std::vector<std::string> args, EqualsForm equals);
    ArgReader(int argc, char** argv, EqualsForm equals);  // leaves out argv[0]

    // Moves to the next argument; false after the last.
    bool next();
    // The argument as written.
    const std::string& arg() const { return args_[at_]; }
    // The flag: the argument, up to its '=' when the equals form is accepted.
    std::string name() const;
    // The flag's value: after its '=', else the following argument (which is
    // then consumed). False when there is none.
    bool value(std::string& out);

private:
    std::vector<std::string> args_;
    EqualsForm equals_;
    std::size_t at_ = 0;
    bool started_ = false;
};

// Decimal numbers written wholly as such (no trailing characters, nothing out
// of range for the type). `Unsigned` also refuses a leading '-' and values
// above `max`; `Double` refuses infinities, NaN and values outside [min, max].
bool parseSigned(const std::string& text, long long& out);
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out);
bool parseDouble(const std::string& text, double min, double max, double& out);

}  // namespace base
