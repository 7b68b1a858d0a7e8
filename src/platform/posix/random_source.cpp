#include "platform/random_source.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace lumra::platform {

Result<std::string> randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // Blocks only until the kernel's pool is first seeded, early in boot.
        const ssize_t got = getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(std::string("random source failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

}  // namespace lumra::platform
