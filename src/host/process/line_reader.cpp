#include "host/process/line_reader.h"

#include <array>

#include "common/utf8.h"

namespace lumra::host {

bool LineSplitter::emit(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!isValidUtf8(line)) {
        stopped_ = true;
        pending_.clear();
        return false;
    }
    sink_(line);
    return true;
}

bool LineSplitter::feed(std::string_view bytes) {
    while (!stopped_ && !bytes.empty()) {
        const size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) {
            pending_.append(bytes);
            break;
        }
        if (pending_.empty()) {
            emit(bytes.substr(0, newline));
        } else {
            pending_.append(bytes.substr(0, newline));
            std::string line = std::move(pending_);
            pending_.clear();
            emit(line);
        }
        bytes.remove_prefix(newline + 1);
    }
    return !stopped_;
}

void LineSplitter::finish() {
    if (stopped_ || pending_.empty()) return;
    std::string line = std::move(pending_);
    pending_.clear();
    emit(line);
}

void readLines(platform::PipeEnd& pipe, const LineSplitter::Sink& sink) {
    LineSplitter splitter(sink);
    std::array<char, 8192> buffer;
    while (true) {
        const auto n = pipe.read(buffer.data(), buffer.size());
        if (n <= 0) {
            splitter.finish();
            break;
        }
        if (!splitter.feed(std::string_view(buffer.data(), static_cast<size_t>(n)))) break;
    }
    pipe.close();
}

}  // namespace lumra::host
