/*
 * Starts real shell processes, writes their ids and start times into a record file and checks
 * which of them endLeftoverChildren ends. A process counts as recorded when its id and its start
 * time both match, and what remains in its session ends with it. In both tests the record file is
 * gone afterwards, also when it was damaged. The fixture keeps the started children so that
 * TearDown can end whatever a test left running.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/child_process.h"
#include "platform/child_record.h"
#include "support/process_probe.h"
#include "support/temp_home.h"

namespace lumra::platform {
namespace {

using namespace std::chrono_literals;

// Returns null when the launch fails, so callers must assert the pointer before they use it.
std::shared_ptr<ChildProcess> start(const std::string& script) {
    auto launched = ChildProcess::launch({"/bin/sh", {"-c", script}, {}, {}, false});
    EXPECT_TRUE(launched.ok()) << launched.error();
    return launched.ok() ? launched.value() : nullptr;
}

// Reads byte by byte and stops at the newline. One of the scripts goes on as a sleep that holds
// its output open, so reading to the end would block. Without a number the result is 0.
int firstNumberLine(ChildProcess& child) {
    auto out = child.takeStdout();
    std::string line;
    char c = 0;
    while (out.read(&c, 1) == 1 && c != '\n') line += c;
    return std::atoi(line.c_str());
}

class LeftoverChildren : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so the long sleeps do not outlive the test.
    void TearDown() override {
        for (auto& child : started_) {
            child->endTree(2s);
            child->waitForEnd();
            child->release();
        }
    }
    std::shared_ptr<ChildProcess> keep(std::shared_ptr<ChildProcess> child) {
        // Null is not stored, so TearDown can use each entry unchecked.
        if (child) started_.push_back(child);
        return child;
    }

    test::TempHome home_;
    std::filesystem::path record_ = home_.path() / "running-children";
    std::vector<std::shared_ptr<ChildProcess>> started_;
};

TEST_F(LeftoverChildren, EndsRecordedChildrenAndTheirSessionsOnly) {
    // A recorded child that still runs.
    auto running = keep(start("exec sleep 1000"));
    // A recorded child that ended and left a process in its session behind,
    // as a child the system killed with the application does.
    auto ended = keep(start("sleep 1000 </dev/null >/dev/null & echo $!"));
    ASSERT_TRUE(running && ended);
    const int orphan = firstNumberLine(*ended);
    ended->waitForEnd();
    // The process must have outlived its shell, or its absence at the end would prove nothing.
    ASSERT_TRUE(test::running(orphan));
    // An unrelated process with a process of its session, whose id is in the
    // record with an earlier start time: the id was taken again since.
    auto unrelated = keep(start("sleep 1000 </dev/null >/dev/null & echo $!; exec sleep 1000"));
    ASSERT_TRUE(unrelated);
    const int unrelatedMember = firstNumberLine(*unrelated);

    {
        // The inner block closes the record before endLeftoverChildren reads the file.
        ChildRecord record(record_);
        ASSERT_TRUE(record.add(running->pid(), running->startTime()).ok());
        ASSERT_TRUE(record.add(ended->pid(), ended->startTime()).ok());
        ASSERT_TRUE(record.add(unrelated->pid(), unrelated->startTime() - 1).ok());
    }

    const auto result = endLeftoverChildren(record_, 2s);
    ASSERT_TRUE(result.ok()) << result.error();
    // Three entries were recorded; the one with the wrong start time adds nothing to the count.
    EXPECT_EQ(result.value(), 2u);
    EXPECT_TRUE(test::waitUntilGone(running->pid(), 1s));
    EXPECT_TRUE(test::waitUntilGone(orphan, 1s));
    EXPECT_TRUE(test::running(unrelated->pid()));
    EXPECT_TRUE(test::running(unrelatedMember));
    EXPECT_FALSE(std::filesystem::exists(record_));
}

TEST_F(LeftoverChildren, LeavesEverythingAloneForADamagedRecordOrOneOfAnotherBoot) {
    // With exec the shell becomes the sleep, so the recorded id is that of the process checked
    // below.
    auto child = keep(start("exec sleep 1000"));
    ASSERT_TRUE(child);
    const std::string entry = std::to_string(child->pid()) + " " + std::to_string(child->startTime()) + "\n";
    struct Case {
        std::string content;
        bool damaged;
    };
    // The first record is well formed but names another boot, which is no error. The second has a
    // word where the start time belongs, the third a wrong first line.
    const std::vector<Case> cases{
        {"lumra-children 1\nboot 00000000-0000-0000-0000-000000000000\n" + entry, false},
        {"lumra-children 1\nboot x\n" + std::to_string(child->pid()) + " soon\n", true},
        {"something else\n" + entry, true},
    };
    for (const auto& [content, damaged] : cases) {
        SCOPED_TRACE(content);
        std::ofstream(record_) << content;
        const auto result = endLeftoverChildren(record_, 2s);
        EXPECT_EQ(result.ok(), !damaged);
        if (damaged) {
            EXPECT_NE(result.error().find("damaged"), std::string::npos) << result.error();
        }
        EXPECT_TRUE(test::running(child->pid()));
        EXPECT_FALSE(std::filesystem::exists(record_));
    }
}

}  // namespace
}  // namespace lumra::platform
