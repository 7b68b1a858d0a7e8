/*
 * Turns the bytes of a pipe into checked lines. readLines feeds each read to a LineSplitter, which
 * sends complete lines straight from the buffer and keeps an unfinished one for the next feed.
 */
#include "host/process/line_reader.h"

#include <array>

#include "common/utf8.h"

namespace lumra::host {

// `knownValid` can be taken from the whole input because cutting at "\n" or dropping "\r" never
// splits a multi-byte character.
bool LineSplitter::emit(std::string_view line, bool knownValid) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!knownValid && !isValidUtf8(line)) {
        stopped_ = true;
        pending_.clear();
        return false;
    }
    sink_(line);
    return true;
}

bool LineSplitter::feed(std::string_view bytes) {
    // Lines that lie wholly inside well-formed input need no check of their own.
    const bool wellFormed = isValidUtf8(bytes);
    while (!stopped_ && !bytes.empty()) {
        // Output lines are mostly short: a plain loop beats a library search
        // whose set-up costs more than the line.
        size_t newline = 0;
        while (newline < bytes.size() && bytes[newline] != '\n') ++newline;
        if (newline == bytes.size()) {
            // After "ab\ncd", "cd" waits here; a next feed of "e\n" completes it to "cde".
            pending_.append(bytes);
            break;
        }
        if (pending_.empty()) {
            emit(bytes.substr(0, newline), wellFormed);
        } else {
            pending_.append(bytes.substr(0, newline));
            // pending_ can be filled only before the first newline of a feed, so carried_ changes
            // at most once per feed and a line already sent from it stays intact.
            carried_.swap(pending_);
            pending_.clear();
            // Always checked: a character split between two feeds makes each part invalid, though
            // the joined line may be fine.
            emit(carried_, false);
        }
        bytes.remove_prefix(newline + 1);
    }
    return !stopped_;
}

void LineSplitter::finish() {
    if (stopped_ || pending_.empty()) return;
    carried_.swap(pending_);
    pending_.clear();
    emit(carried_, false);
}

void readLines(platform::PipeEnd& pipe, const LineSplitter::Sink& sink, const std::function<void()>& afterRead) {
    LineSplitter splitter(sink);
    std::array<char, 8192> buffer;
    while (true) {
        const auto n = pipe.read(buffer.data(), buffer.size());
        if (n <= 0) {
            // Comes before afterRead, so an unfinished last line is still part of the final batch.
            splitter.finish();
            afterRead();
            break;
        }
        const bool more = splitter.feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
        afterRead();
        if (!more) break;
    }
    pipe.close();
}

}  // namespace lumra::host
