#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/child_process.h"

namespace lumra::host {

// Cuts a byte stream into lines at "\n". A line loses its "\n" and every
// carriage return at its end; a last line without "\n" is a line too.
// A line that is not valid UTF-8 ends the stream: it and everything after it
// are dropped. A line handed to the sink stays valid until the next feed():
// it points into the fed bytes or into the splitter.
class LineSplitter {
public:
    using Sink = std::function<void(std::string_view line)>;
    explicit LineSplitter(Sink sink) : sink_(std::move(sink)) {}

    // False once the stream has ended on invalid UTF-8.
    bool feed(std::string_view bytes);
    // The end of the stream: emits a pending last line.
    void finish();

private:
    bool emit(std::string_view line, bool knownValid);

    Sink sink_;
    std::string pending_;  // the start of a line cut off by the end of a feed
    std::string carried_;  // a completed line that began in an earlier feed
    bool stopped_ = false;
};

// Reads `pipe` through an 8192-byte buffer until its end, a read error or an
// invalid line, sending each line to `sink` and calling `afterRead` once the
// lines of one read have been sent; then closes the pipe.
void readLines(platform::PipeEnd& pipe, const LineSplitter::Sink& sink, const std::function<void()>& afterRead);

}  // namespace lumra::host
