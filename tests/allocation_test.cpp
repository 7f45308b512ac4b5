// The allocation functions are replaced for this executable alone, so that its tests can count
// allocations and make them fail. Its tests run on one thread, as the counters need.
#include "count_reading.hpp"
#include "run.hpp"

#include "fake_system.hpp"
#include "report_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace {

// What the allocation functions below do: pass every allocation on to malloc, and count them,
// until a test exhausts the memory. From then on every allocation fails, as it would with
// nothing left, once the new-handler has had its chance, as the standard's own functions give.
struct Allocations {
    long made = 0;
    long leftBeforeExhaustion = -1; // -1: never exhausted
    long triedWhileExhausted = 0;
};
Allocations allocations;

void* allocate(std::size_t size)
{
    if (allocations.leftBeforeExhaustion != 0) {
        allocations.made++;
        allocations.leftBeforeExhaustion -= allocations.leftBeforeExhaustion > 0 ? 1 : 0;
        void* const block = std::malloc(size == 0 ? 1 : size);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        return block;
    }
    allocations.triedWhileExhausted++;
    const std::new_handler handler = std::get_new_handler();
    if (handler != nullptr) {
        handler();
    }
    throw std::bad_alloc();
}

} // namespace

// Every form that the program's code and the standard library call, so that each block is
// freed by the function that matches the one that allocated it.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { std::free(block); }

namespace {

// Keeps what is written in storage taken beforehand, so that writing needs no allocation, and
// counts the writes.
class PreparedDevice : public std::streambuf {
public:
    explicit PreparedDevice(std::size_t capacity)
        : storage_(capacity)
    {
        setp(storage_.data(), storage_.data() + storage_.size());
    }

    [[nodiscard]] std::string written() const { return { pbase(), pptr() }; }
    [[nodiscard]] int writes() const { return writes_; }

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        writes_++;
        return std::streambuf::xsputn(text, count);
    }

private:
    std::vector<char> storage_;
    int writes_ = 0;
};

struct Exhaustion {
    const char* input;
    const char* message;
};

void PrintTo(const Exhaustion& exhaustion, std::ostream* out)
{
    *out << "N = " << exhaustion.input;
}

class MemoryRunsOut : public testing::TestWithParam<Exhaustion> { };

// Wherever memory runs out, the run ends with its one line, written without allocating. The
// allocation that fails finds a new-handler to hand memory back before its std::bad_alloc is
// thrown, since the runtime allocates that too and may have no pool of its own to fall back on.
TEST_P(MemoryRunsOut, AtEveryAllocation)
{
    constexpr std::size_t room = 1 << 16;
    const std::string whole = [] {
        std::istringstream in(GetParam().input);
        std::ostringstream out;
        std::ostringstream err;
        run(in, out, err, 1, everything);
        return out.str();
    }();
    long allocationsInARun = 0;
    {
        PreparedDevice device(room);
        std::ostream out(&device);
        std::ostream err(&device);
        std::istringstream in(GetParam().input);
        const long before = allocations.made;
        ASSERT_EQ(run(in, out, err, 1, everything), 0);
        allocationsInARun = allocations.made - before;
        ASSERT_EQ(device.written(), whole);
    }
    ASSERT_GT(allocationsInARun, 0);

    for (long left = 0; left < allocationsInARun; left++) {
        PreparedDevice device(room);
        PreparedDevice errors(room);
        std::ostream out(&device);
        std::ostream err(&errors);
        std::istringstream in(GetParam().input);
        allocations = Allocations { 0, left, 0 };
        int status = -1;
        try {
            status = run(in, out, err, 1, everything);
        } catch (const std::bad_alloc&) {
            // Reported below, once there is memory again.
        }
        const Allocations seen = std::exchange(allocations, Allocations {});

        SCOPED_TRACE("allocations before memory ran out: " + std::to_string(left));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors.written(), GetParam().message);
        EXPECT_EQ(errors.writes(), 1);
        EXPECT_EQ(whole.rfind(device.written(), 0), 0U);
        EXPECT_EQ(seen.triedWhileExhausted, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Run, MemoryRunsOut,
    testing::Values(Exhaustion { "5", "bubble-trace: not enough memory for lists of 5 numbers\n" },
        Exhaustion { "1", "bubble-trace: not enough memory for lists of 1 number\n" },
        Exhaustion { "-3", "bubble-trace: not enough memory for a run of -3 numbers\n" },
        Exhaustion { "abc", "bubble-trace: not enough memory for a run of 0 numbers\n" }),
    [](const testing::TestParamInfo<Exhaustion>& param) { return caseName(param.param.input); });

// Where the memory check itself cannot have the memory it asks for, the run is refused all the
// same: a refusal while the system's files are read is never taken for a figure unknown, and so
// unlimited. The system here has 1 KiB available, and the allocations run out at each in turn.
TEST(MemoryCheck, CannotFailOpen)
{
    const FakeSystem system({ { "proc/meminfo", "MemAvailable:       1 kB\n" },
        { "proc/self/cgroup", "4:memory:/machine/job\n0::/machine/job\n" },
        { "cgroup/machine/job/memory.max", "1073741824\n" },
        { "cgroup/machine/job/memory.current", "1048576\n" },
        { "cgroup/machine/job/memory.stat", "active_file 0\ninactive_file 0\n" } });
    const MemoryProbe probe = [&system] { return system.available(); };
    const auto refused = [](const std::string& line) {
        const std::string available = "; 768 bytes are available\n";
        return line.rfind("bubble-trace: a run of 3000 numbers needs ", 0) == 0
            && line.size() > available.size()
            && line.compare(line.size() - available.size(), available.size(), available) == 0;
    };
    long allocationsInARun = 0;
    {
        std::istringstream in("3000");
        std::ostringstream out;
        std::ostringstream err;
        const long before = allocations.made;
        ASSERT_EQ(run(in, out, err, 1, probe), 1);
        allocationsInARun = allocations.made - before;
        ASSERT_TRUE(refused(err.str())) << err.str();
    }
    constexpr std::size_t room = 1 << 12;
    for (long left = 0; left < allocationsInARun; left++) {
        std::istringstream in("3000");
        PreparedDevice device(room);
        PreparedDevice errors(room);
        std::ostream out(&device);
        std::ostream err(&errors);
        allocations = Allocations { 0, left, 0 };
        const int status = run(in, out, err, 1, probe);
        allocations = Allocations {};

        SCOPED_TRACE("allocations before memory ran out: " + std::to_string(left));
        const std::string line = errors.written();
        EXPECT_EQ(status, 1);
        if (!refused(line)) {
            EXPECT_EQ(line.rfind("bubble-trace: not enough memory ", 0), 0U) << line;
            EXPECT_EQ(line.find("lists"), std::string::npos) << line;
        }
    }
}

// However long the run of digits, reading it holds none of them in memory.
TEST(ReadCount, HoldsNoDigits)
{
    std::istringstream in(std::string(1 << 20, '0') + "5");
    const long before = allocations.made;
    EXPECT_EQ(readCount(in), 5);
    EXPECT_EQ(allocations.made, before);
}

} // namespace
