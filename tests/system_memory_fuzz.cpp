// libFuzzer target: the Linux memory probe, through its file seam, on a tree of files that the
// input describes, against the rule said once more in another form. The input is names and
// contents in turn, each ended by a NUL byte, as "proc/meminfo", "cgroup/a/memory.max".
#include "system_memory_linux.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Files = std::map<std::string, std::string>;
// A 128-bit number lets products and sums of 64-bit figures be formed in full and cut back by
// clamped() afterwards, where a 64-bit type would wrap to a small, wrong figure.
__extension__ using Wide = unsigned __int128;
// Stands both for a figure too large to hold and for a bound that is not known, so that std::min
// passes over it wherever a real bound exists.
constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
// The trailing slash matters: cutting root.size() characters from a path leaves the bare key used
// in Files, such as "proc/meminfo".
const std::string root = "/fuzz/";

// A path as the file system takes it: repeated slashes are one.
std::string normalised(std::string path)
{
    // std::unique drops a slash that follows a slash and keeps other doubled characters, so
    // "aa//b///c" becomes "aa/b/c".
    path.erase(
        std::unique(path.begin(), path.end(), [](char a, char b) { return a == '/' && b == '/'; }),
        path.end());
    return path;
}

std::uint64_t clamped(Wide value)
{
    return value > largest ? largest : static_cast<std::uint64_t>(value);
}

// A refusal as the probe words it: the file and the reason.
struct Refusal {
    // Compared character for character with the probe's own message, so the wording here has to
    // follow that of std::system_error: the file, a colon and a space, then the reason.
    std::string what;
};

[[noreturn]] void refuse(const std::string& file, FigureError reason)
{
    throw Refusal { normalised(root + file) + ": " + make_error_code(reason).message() };
}

std::vector<std::string> split(const std::string& text, char separator)
{
    // There is one piece from the start, so even empty text gives one empty piece, and callers may
    // take [0] or back() without a check. "a,b," gives "a", "b" and "".
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back().push_back(c);
        }
    }
    return pieces;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines = split(text, '\n');
    lines.pop_back(); // what follows the last newline, where it is empty, is no line
    // An unfinished last line still counts: "a\nb" loses "b" to the pop above and gets it back
    // here, while "a\n" gives only "a".
    if (!text.empty() && text.back() != '\n') {
        lines.push_back(split(text, '\n').back());
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The words of `text`, between blanks.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        if (isBlank(text[at])) {
            at++;
            continue;
        }
        // find_first_of gives npos for a word that runs to the end of the text; std::min turns
        // that into the size, so that `at` ends the loop.
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// A figure: one word of digits, then the unit as one word, or nothing where there is none.
std::uint64_t figure(const std::string& text, const std::string& unit, const std::string& file)
{
    const std::vector<std::string> words = wordsOf(text);
    // The number is judged before the unit, so "kB" alone is refused as no number, not for its
    // unit.
    if (words.empty() || words[0].find_first_not_of("0123456789") != std::string::npos) {
        refuse(file, FigureError::notANumber);
    }
    // Without a unit the first comparison cannot match, as wordsOf() yields no empty word; the
    // second clause then accepts exactly one word. So "40000 B" fails where kB is due, and "1024
    // kB" fails where no unit is.
    if (words != std::vector<std::string> { words[0], unit }
        && !(unit.empty() && words.size() == 1)) {
        refuse(file, unit.empty() ? FigureError::notANumber : FigureError::notInKiB);
    }
    Wide number = 0;
    for (const char digit : words[0]) {
        // Holding the running number at 2^64 keeps even a very long row of digits from overflowing
        // 128 bits. Once there it stays there, since ten times as much is cut back again, and
        // clamped() then makes it `largest`.
        number = std::min<Wide>(number * 10 + static_cast<Wide>(digit - '0'), Wide { largest } + 1);
    }
    return clamped(number);
}

// Works out the expected answer straight from the map, throwing Refusal where the probe should
// throw std::system_error. It keeps a reference to the map, which must outlive it.
class Reference {
public:
    explicit Reference(const Files& files)
        : files_(files)
    {
    }

    [[nodiscard]] std::uint64_t available() const
    {
        // In the probe's order, which decides which refusal comes first.
        const std::uint64_t system = meminfo();
        static_cast<void>(group(0)); // the membership is judged whole, before any group is read
        // The v2 hierarchy sits at the mount itself and v1's memory hierarchy in "/memory" below
        // it. A process may be in both, and the smaller room counts; a hierarchy without a group
        // gives `largest` and so changes nothing.
        const std::uint64_t v2 = groupRoom("", 0);
        return std::min({ system, v2, groupRoom("/memory", 1) });
    }

private:
    [[nodiscard]] std::optional<std::string> file(const std::string& name) const
    {
        const auto found = files_.find(normalised(name));
        // The length is judged before any content, so an overlong file is refused even if its
        // figure comes first. 65536 bytes are still accepted.
        if (found != files_.end() && found->second.size() > 65536) {
            refuse(name, FigureError::tooLong);
        }
        return found == files_.end() ? std::nullopt : std::optional(found->second);
    }

    // The figure after `key`: a key that ends in a colon and runs on into more is refused.
    static std::optional<std::uint64_t> keyed(const std::string& text, const std::string& key,
        const std::string& unit, const std::string& name)
    {
        // The first line that fits decides, and later lines with the same key are not looked at.
        for (const std::string& line : linesOf(text)) {
            if (line.rfind(key, 0) != 0) {
                continue;
            }
            // The key must end where the word ends: "active_file_x 5" is passed over for
            // "active_file". A line that is the key alone goes to figure() with no words, and is
            // refused as no number.
            if (line.size() == key.size() || isBlank(line[key.size()])) {
                return figure(line.substr(key.size()), unit, name);
            }
            if (key.back() == ':') {
                refuse(name, FigureError::notKernelLayout);
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] std::uint64_t meminfo() const
    {
        const std::string name = "proc/meminfo";
        const std::optional<std::string> text = file(name);
        if (!text) {
            return largest;
        }
        std::optional<std::uint64_t> kib = keyed(*text, "MemAvailable:", "kB", name);
        if (!kib) {
            // These older lines are read only without MemAvailable, so a fault in them goes
            // unnoticed when it is there. The order of the calls settles which faulty line is
            // refused first.
            const std::optional<std::uint64_t> free = keyed(*text, "MemFree:", "kB", name);
            if (!free) {
                refuse(name, FigureError::notKernelLayout);
            }
            const Wide buffers = keyed(*text, "Buffers:", "kB", name).value_or(0);
            const Wide cached = keyed(*text, "Cached:", "kB", name).value_or(0);
            // The sum is clamped before the shared memory is taken off, so a sum too large to hold
            // gives `largest` less Shmem. With more shared than the sum, the result is 0 rather
            // than a wrapped number.
            const std::uint64_t sum = clamped(*free + buffers + cached);
            const std::uint64_t shared = keyed(*text, "Shmem:", "kB", name).value_or(0);
            kib = sum > shared ? sum - shared : 0;
        }
        return clamped(Wide { *kib } * 1024);
    }

    // The group that /proc/self/cgroup names for hierarchy `h` (0 for v2, 1 for v1's memory).
    [[nodiscard]] std::optional<std::string> group(int h) const
    {
        const std::string name = "proc/self/cgroup";
        std::optional<std::string> found[2];
        for (const std::string& line : linesOf(file(name).value_or(""))) {
            const std::vector<std::string> fields = split(line, ':');
            if (fields.size() < 3) {
                continue;
            }
            const std::vector<std::string> controllers = split(fields[1], ',');
            const bool v2 = fields[0] == "0" && fields[1].empty();
            if (!v2
                && std::find(controllers.begin(), controllers.end(), "memory")
                    == controllers.end()) {
                continue;
            }
            // Cuts by length rather than taking fields[2], since a path may hold colons itself: in
            // "4:memory:/a:b", 1 + 6 + 2 characters go and "/a:b" stays.
            const std::string path = line.substr(fields[0].size() + fields[1].size() + 2);
            // A second line for the same hierarchy, or a path without a leading slash, is refused
            // whichever hierarchy `h` asks for, so both calls judge the whole file alike.
            if (found[v2 ? 0 : 1] || path.empty() || path[0] != '/') {
                refuse(name, FigureError::notKernelLayout);
            }
            found[v2 ? 0 : 1] = path;
        }
        return found[h];
    }

    [[nodiscard]] std::uint64_t groupRoom(const std::string& mount, int h) const
    {
        const std::optional<std::string> path = group(h);
        if (!path) {
            return largest;
        }
        std::vector<std::string> parts;
        for (const std::string& part : split(*path, '/')) {
            if (!part.empty()) {
                parts.push_back(part);
            }
        }
        std::uint64_t room = largest;
        // Walks from the group itself up to the top of the mount: "/machine/job" gives depths 2, 1
        // and 0. A path of "/" has no parts and gives the top alone. The direction decides which
        // group's refusal comes first.
        for (std::size_t depth = parts.size() + 1; depth-- > 0;) {
            std::string directory = "cgroup" + mount + "/";
            for (std::size_t part = 0; part < depth; part++) {
                directory += parts[part] + "/";
            }
            room = std::min(room, roomIn(directory, h));
        }
        return room;
    }

    [[nodiscard]] std::uint64_t roomIn(const std::string& directory, int h) const
    {
        const std::string limitName = directory + (h == 0 ? "memory.max" : "memory.limit_in_bytes");
        const std::optional<std::string> limitText = file(limitName);
        // Only the exact text "max\n" means no limit; "max" without its newline goes on to
        // figure() and is refused. Neither usage nor statistics are looked at without a limit.
        if (!limitText || *limitText == "max\n") {
            return largest;
        }
        const std::uint64_t limit = figure(split(*limitText, '\n')[0], "", limitName);
        const std::string usageName
            = directory + (h == 0 ? "memory.current" : "memory.usage_in_bytes");
        const std::optional<std::string> usageText = file(usageName);
        if (!usageText) {
            // A missing usage file is refused once a limit is known, whereas a missing memory.stat
            // below merely counts as no cache.
            throw Refusal { normalised(root + usageName) + ": "
                + std::generic_category().message(ENOENT) };
        }
        const std::uint64_t used = figure(split(*usageText, '\n')[0], "", usageName);
        const std::string statName = directory + "memory.stat";
        Wide cache = 0;
        if (const std::optional<std::string> stat = file(statName)) {
            const std::string prefix = h == 0 ? "" : "total_";
            cache += keyed(*stat, prefix + "active_file", "", statName).value_or(0);
            cache += keyed(*stat, prefix + "inactive_file", "", statName).value_or(0);
        }
        // File cache can be reclaimed, so it is taken off the usage. Both subtractions stop at 0,
        // as cache may exceed usage and usage may exceed the limit.
        const std::uint64_t held = used > clamped(cache) ? used - clamped(cache) : 0;
        return held < limit ? limit - held : 0;
    }

    const Files& files_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> pieces
        = split(std::string(reinterpret_cast<const char*>(data), size), '\0');
    Files files;
    // A last piece without a partner is dropped, such as the empty one after a closing NUL. When a
    // name comes twice, emplace keeps the first content.
    for (std::size_t at = 0; at + 1 < pieces.size(); at += 2) {
        files.emplace(normalised(pieces[at]), pieces[at + 1]);
    }
    // Each file the probe opens is made anew in memory, a regular file as /proc's are.
    const FileCalls calls { [&files](const char* path) {
                               const std::string name = normalised(path);
                               const auto found = name.rfind(root, 0) == 0
                                   ? files.find(name.substr(root.size()))
                                   : files.end();
                               if (found == files.end()) {
                                   errno = ENOENT;
                                   return -1;
                               }
                               const int descriptor = memfd_create("figure", MFD_CLOEXEC);
                               const std::string& content = found->second;
                               // The content must go in whole and the offset back to the start, or
                               // the probe would read an empty or cut file. A failure here aborts
                               // instead of reaching the probe as though the input had caused it.
                               if (descriptor < 0
                                   || write(descriptor, content.data(), content.size())
                                       != static_cast<ssize_t>(content.size())
                                   || lseek(descriptor, 0, SEEK_SET) != 0) {
                                   std::abort();
                               }
                               return descriptor;
                           },
        [](int descriptor, char* buffer, std::size_t count) {
            return read(descriptor, buffer, count);
        } };

    std::optional<std::uint64_t> found;
    std::string refused;
    try {
        found = linuxMemoryAvailable(calls, root + "proc", root + "cgroup");
    } catch (const std::system_error& error) {
        // The probe may join paths with doubled slashes, which should not count as a difference.
        refused = normalised(error.what());
    }
    std::optional<std::uint64_t> expected;
    std::string expectedRefusal;
    try {
        expected = Reference(files).available();
    } catch (const Refusal& refusal) {
        expectedRefusal = refusal.what;
    }
    // Each side leaves either a figure or a refusal, so comparing both pairs catches a differing
    // figure, a differing reason, and a refusal on one side alone. The abort is what libFuzzer
    // records as a finding.
    if (found != expected || refused != expectedRefusal) {
        std::abort();
    }
    return 0;
}
