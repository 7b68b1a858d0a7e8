/*
 * Checks that LineSplitter yields the same lines wherever the input happens to be cut into chunks.
 * The split helper feeds the chunks in order, stops once feed returns false, and then calls
 * finish, which delivers a last line that has no newline.
 */
#include <gtest/gtest.h>

#include "host/process/line_reader.h"

namespace lumra::host {
namespace {

std::vector<std::string> split(const std::vector<std::string>& chunks) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); });
    for (const auto& chunk : chunks)
        if (!splitter.feed(chunk)) break;
    // Runs after a refused chunk too and must then add nothing: "good\nbad\xFF\nafter\n" still
    // gives just "good".
    splitter.finish();
    return lines;
}

TEST(LineSplitter, CutsLinesAndStripsCarriageReturns) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(split({"a\r\n\r\nb"}), (Lines{"a", "", "b"}));
    EXPECT_EQ(split({"one\ntwo\n"}), (Lines{"one", "two"}));
    // Every carriage return before the newline goes, not just one.
    EXPECT_EQ(split({"x\r\r\n"}), (Lines{"x"}));
    EXPECT_EQ(split({"\n\n"}), (Lines{"", ""}));
    EXPECT_EQ(split({"sp", "lit ac", "ross\nchunks"}), (Lines{"split across", "chunks"}));
    EXPECT_EQ(split({"ü", "\xC3", "\xBC\n"}), (Lines{"üü"}));  // a character cut between reads
    EXPECT_EQ(split({}), Lines{});
}

TEST(LineSplitter, InvalidUtf8EndsTheStream) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(split({"good\nbad\xFF\nafter\n"}), (Lines{"good"}));
    EXPECT_EQ(split({"good\n", "tail\xC3"}), (Lines{"good"}));  // a last line cut mid-character
}

TEST(LineSplitter, KeepsAVeryLongLineWhole) {
    const std::string big(10 * 1024 * 1024, 'x');
    std::vector<std::string> chunks;
    // Makes 1280 chunks without a newline, so the line has to grow across all of them.
    for (size_t i = 0; i < big.size(); i += 8192) chunks.push_back(big.substr(i, 8192));
    chunks.push_back("\nnext");
    const auto lines = split(chunks);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), big.size());
    EXPECT_EQ(lines[1], "next");
}

}  // namespace
}  // namespace lumra::host
