// The library's own system services: clock, message channels on the standard streams, a minimal
// HTTP/1.0 client over POSIX sockets, and file helpers.
#include "vrml/System.h"

#include "HttpResponse.h"
#include "vrml/Doc2.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Formats into a 512-byte stack buffer first, using a copy of args, because vsnprintf consumes a
// va_list and the original may be needed for a second pass.
std::string vformat(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // On a formatting error the raw format text is returned unformatted.
    if (n < 0) return std::string(format);
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    // A longer result, say 700 characters, is formatted again with the untouched args into a
    // buffer of n + 1 bytes, the extra one for the terminator, which resize then drops.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

void writeLine(std::FILE* stream, const char* prefix, const std::string& text)
{
    std::fputs(prefix, stream);
    std::fputs(text.c_str(), stream);
    // A newline is added only when the text lacks one, so messages that already end in '\n' are
    // not doubled.
    if (text.empty() || text.back() != '\n') std::fputc('\n', stream);
    // Flushing after each line makes messages appear at once and in order, even when the process
    // stops soon after.
    std::fflush(stream);
}

// Closes a descriptor when it goes out of scope unless released.
class FileDescriptor {
public:
    // Owns one descriptor: -1 means none, and only a non-negative value is closed on destruction.
    // Copying is deleted, so the descriptor is never closed twice.
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller and leaves -1, so the destructor no longer closes it.
    int release() { int fd = fd_; fd_ = -1; return fd; }

private:
    int fd_;
};

using Clock = std::chrono::steady_clock;

// How a wait for a socket ended.
enum class Wait { Ready, Quiet, PastDeadline, Interrupted };

// Waits are cut into slices this long: an interrupt is noticed within one, whatever the server does.
constexpr std::int64_t sliceMillis = 50;

// The moment a number of seconds from now; no moment for 0 or less.
Clock::time_point after(double seconds)
{
    // The negated test also maps NaN to "no moment": time_point::max(), which the wait checks
    // never reach.
    if (!(seconds > 0)) return Clock::time_point::max();
    // Capping at 30 days keeps the conversion to the clock's integer duration, and the sum with
    // now, within range.
    const double capped = std::min(seconds, 30.0 * 24 * 3600);
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(capped));
}

// Waits until fd is ready for events, or quietSeconds pass without that, or the deadline passes,
// or the system reports an interrupt.
Wait waitFor(System& system, int fd, short events, double quietSeconds, Clock::time_point deadline)
{
    // The quiet period is measured from this call, while deadline is fixed by the caller and can
    // span many calls.
    const Clock::time_point quietEnd = after(quietSeconds);
    for (;;) {
        // The interrupt is checked first on every slice, so it wins over an expired deadline or
        // quiet period.
        if (system.interruptRequested()) return Wait::Interrupted;
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return Wait::PastDeadline;
        if (now >= quietEnd) return Wait::Quiet;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(deadline, quietEnd) - now);
        pollfd p{fd, events, 0};
        // The poll lasts the remaining time rounded down plus 1 ms, clamped to 1..50 ms. The extra
        // millisecond avoids a zero timeout that would spin just before the boundary.
        const int r = ::poll(&p, 1, static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 1, sliceMillis)));
        // Any reported event counts as ready, including an error or hang-up; the caller's next
        // send, recv or getsockopt reveals which it was.
        if (r > 0) return Wait::Ready;
        // EINTR just starts another slice, while any other poll error ends the wait as Quiet.
        if (r < 0 && errno != EINTR) return Wait::Quiet;
    }
}

std::string secondsText(double seconds)
{
    char text[32];
    // %g prints 30 as "30" and 2.5 as "2.5", with no trailing zeros.
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

System::~System() = default;

std::size_t System::loadMemoryLimit() const {
    // A nonzero member value wins. Otherwise the environment variable is used if it is a whole
    // positive decimal number, and after that a quarter of physical memory.
    if (loadMemory_ != 0) return loadMemory_;
    if (const char* set = std::getenv("LUMORA_LOAD_MEMORY_LIMIT")) {
        std::size_t bytes = 0;
        const char* end = set + std::strlen(set);
        if (auto [at, ec] = std::from_chars(set, end, bytes); ec == std::errc() && at == end && bytes > 0) return bytes;
    }
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // When the page count or page size is unknown, 1 GiB is used.
    if (pages <= 0 || pageSize <= 0) return std::size_t(1) << 30;   // unknown machine: 1 GiB
    // Dividing before multiplying keeps the product small. For example, 8,000,000 pages of 4096
    // bytes give 2,000,000 × 4096 = 8,192,000,000 bytes.
    return static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(pageSize);
}

double System::time()
{
    using namespace std::chrono;
    // Wall-clock seconds since the epoch as a double, unlike the steady clock that the socket
    // waits use.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void System::error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The variadic entry points only pack their arguments into a va_list; all formatting and
    // output happen in the v-methods.
    verror(format, args);
    va_end(args);
}

void System::warn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vwarn(format, args);
    va_end(args);
}

void System::inform(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vinform(format, args);
    va_end(args);
}

void System::debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vdebug(format, args);
    va_end(args);
}

void System::verror(const char* format, va_list args)
{
    writeLine(stderr, "Error: ", vformat(format, args));
}

void System::vwarn(const char* format, va_list args)
{
    writeLine(stderr, "Warning: ", vformat(format, args));
}

void System::vinform(const char* format, va_list args)
{
    std::string text = vformat(format, args);
    // Unlike the other channels, informational text gets no prefix and no added newline.
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

void System::vdebug(const char* format, va_list args)
{
    // When debugging is off, the text is not even formatted.
    if (debug_) writeLine(stderr, "Debug: ", vformat(format, args));
}

int System::connectSocket(const std::string& host, int port)
{
    // An empty host or a port outside 1..65535 fails before any name lookup.
    if (host.empty() || port <= 0 || port > 65535) return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // AF_UNSPEC lets the lookup return both IPv4 and IPv6 addresses, which are then tried in the
    // order given.
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return -1;
    // The unique_ptr frees the lookup result on every return path below.
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, ::freeaddrinfo);

    for (addrinfo* a = list.get(); a; a = a->ai_next) {
        // Non-blocking sockets let the connect be waited for in slices that notice an interrupt.
        // The close-on-exec flag keeps the descriptor out of child processes.
        FileDescriptor fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (fd.get() < 0) continue;
        int r = ::connect(fd.get(), a->ai_addr, a->ai_addrlen);
        if (r != 0) {
            if (errno != EINPROGRESS) continue;
            // Each address gets up to timeout_ seconds of waiting, with no overall deadline.
            const Wait wait = waitFor(*this, fd.get(), POLLOUT, timeout_, Clock::time_point::max());
            // An interrupt abandons all remaining addresses, not just this one.
            if (wait == Wait::Interrupted) return -1;
            if (wait != Wait::Ready) continue;
            int err = 0;
            socklen_t len = sizeof err;
            // A non-blocking connect reports its outcome through SO_ERROR once the socket becomes
            // writable; a nonzero value moves on to the next address.
            if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) continue;
        }
        // The returned descriptor stays non-blocking, and the caller owns it.
        return fd.release();
    }
    return -1;
}

std::string System::httpHost(const std::string& url, int* port)
{
    vrml::detail::HttpUrl parts;
    if (!vrml::detail::parseHttpUrl(url, parts)) return {};
    // port is written only for a valid url and may be null.
    if (port) *port = parts.port;
    return parts.host;
}

bool System::interruptRequested()
{
    // The base system never reports an interrupt, so its waits end only by time or by readiness.
    return false;
}

std::string System::fetchFailed(const std::string& url, const std::string& reason)
{
    // The reason is kept in fetchFailure_ for later inspection, and the empty result lets callers
    // write "return fetchFailed(...)".
    fetchFailure_ = reason;
    warn("Cannot fetch '%s': %s.", url.c_str(), reason.c_str());
    return {};
}

std::string System::httpFetch(const std::string& url)
{
    fetchFailure_.clear();
    // One deadline covers the whole fetch, including every redirection.
    const Clock::time_point deadline = after(fetchDeadline_);
    // Why a wait that did not end ready stopped the fetch.
    auto waitFailure = [&](Wait wait, const char* quiet) -> std::string {
        if (wait == Wait::Interrupted) return "interrupted";
        if (wait == Wait::PastDeadline) return "not complete within the fetch deadline of " + secondsText(fetchDeadline_) + " seconds";
        return quiet;
    };
    std::string current = url;
    // At most six requests are made: the first and up to five redirections.
    for (int redirect = 0; redirect <= 5; ++redirect) {
        vrml::detail::HttpUrl parts;
        if (!vrml::detail::parseHttpUrl(current, parts)) return fetchFailed(current, "not an http address");
        FileDescriptor fd(connectSocket(parts.host, parts.port));
        // connectSocket also returns -1 when interrupted, so the interrupt is checked first to
        // report the right reason.
        if (interruptRequested()) return fetchFailed(current, "interrupted");
        if (fd.get() < 0)
            return fetchFailed(current, "no connection to " + parts.host + " port " + std::to_string(parts.port));
        // A host containing ':' is an IPv6 address and goes in brackets; the port is named only
        // when it is not 80.
        std::string hostHeader = parts.host.find(':') != std::string::npos ? "[" + parts.host + "]" : parts.host;
        if (parts.port != 80) hostHeader += ":" + std::to_string(parts.port);
        // An HTTP/1.0 request with "Connection: close" makes the server end the response by
        // closing, so reading until end of stream yields the whole response.
        const std::string request = "GET " + parts.path + " HTTP/1.0\r\nHost: " + hostHeader +
                                    "\r\nUser-Agent: Lumora\r\nAccept: */*\r\nConnection: close\r\n\r\n";
        for (std::size_t sent = 0; sent < request.size();) {
            const Wait wait = waitFor(*this, fd.get(), POLLOUT, timeout_, deadline);
            if (wait != Wait::Ready) return fetchFailed(current, waitFailure(wait, "the request could not be sent"));
            // MSG_NOSIGNAL turns a peer that has closed into an error return instead of a SIGPIPE
            // signal.
            const ssize_t n = ::send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            // EINTR or EAGAIN loops back to wait for writability again.
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) return fetchFailed(current, "the request could not be sent");
            sent += static_cast<std::size_t>(n);
        }

        // The whole response, up to the size limit. Each wait for data is bounded by the network
        // timeout, and all of them together by the fetch deadline.
        std::string response;
        // Chunks of up to 64 KiB are read and appended to response.
        char buffer[65536];
        bool complete = false;
        bool headSeen = false;  // the head is checked until it is complete, not on every chunk after
        while (!complete) {
            const Wait wait = waitFor(*this, fd.get(), POLLIN, timeout_, deadline);
            if (wait != Wait::Ready) {
                const std::string quiet = "no answer within " + secondsText(timeout_) + " seconds";
                return fetchFailed(current, waitFailure(wait, quiet.c_str()));
            }
            ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                return fetchFailed(current, std::strerror(errno));
            }
            // A zero-byte read is the server closing, which marks the response complete.
            if (n == 0) complete = true;
            response.append(buffer, static_cast<std::size_t>(n));
            // 64 KiB beyond maxFetch_ is allowed for the head, matching the default head limit.
            if (response.size() > maxFetch_ + 64 * 1024)
                return fetchFailed(current, "the document is larger than " + std::to_string(maxFetch_) + " bytes");
            if (!headSeen) {
                // Until a full head has parsed, each chunk is checked so that an answer that is
                // not HTTP stops early. After that, later chunks skip the check.
                if (vrml::detail::httpHeadIsMalformed(response)) return fetchFailed(current, "the server's answer is not HTTP");
                headSeen = vrml::detail::parseHttpResponseHead(response).has_value();
            }
        }
        // The head is parsed again from the complete response to read its status, headers and body
        // offset.
        auto head = vrml::detail::parseHttpResponseHead(response);
        if (!head) return fetchFailed(current, "the server's answer is not HTTP");
        if (head->status == 301 || head->status == 302 || head->status == 303 || head->status == 307 ||
            head->status == 308) {
            const std::string* location = head->header("location");
            if (!location || location->empty()) return fetchFailed(current, "redirected without a location");
            // Location may be relative; it is resolved against the address just fetched, and the
            // loop starts over with the result.
            current = Doc2::resolve(*location, current);
            continue;
        }
        if (head->status < 200 || head->status > 299)
            return fetchFailed(current, "the server answered " + std::to_string(head->status));
        std::string_view body(response);
        body.remove_prefix(head->bodyOffset);
        // Without a Content-Length, everything after the head is the body.
        const vrml::detail::BodyLength length = vrml::detail::contentLength(*head, maxFetch_);
        if (length.kind == vrml::detail::BodyLength::Kind::Malformed)
            return fetchFailed(current, "the server gave a Content-Length that is not a length up to " +
                                            std::to_string(maxFetch_) + " bytes");
        if (length.kind == vrml::detail::BodyLength::Kind::Given) {
            if (body.size() < length.bytes)
                return fetchFailed(current, "the connection closed after " + std::to_string(body.size()) + " of " +
                                                std::to_string(length.bytes) + " bytes");
            // Bytes past the declared length are dropped.
            body = body.substr(0, length.bytes);
        }
        std::string file = generateFile();
        if (file.empty()) return fetchFailed(current, "no temporary file could be made");
        std::FILE* out = std::fopen(file.c_str(), "wb");
        bool ok = out && std::fwrite(body.data(), 1, body.size(), out) == body.size();
        // fclose can report a write that failed while flushing, so its result decides success too.
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) {
            // A partly written file is removed, so a failure never leaves a file behind.
            removeFile(file);
            return fetchFailed(current, "the temporary file could not be written");
        }
        return file;
    }
    // The original address is named, not the last one redirected to.
    return fetchFailed(url, "too many redirections");
}

bool System::loadUrl(const std::string& url, const std::vector<std::string>& parameters)
{
    (void)parameters;
    // No link is followed: the parameters are ignored, a warning is given and false is returned.
    warn("no browser here to follow the link to \"%s\"", url.c_str());
    return false;
}

bool System::removeFile(const std::string& fileName)
{
    // An empty name fails without calling unlink.
    return !fileName.empty() && ::unlink(fileName.c_str()) == 0;
}

std::unique_ptr<char[]> System::newstr(const char* text)
{
    // A null text gives null. Otherwise the copy includes the terminating NUL, so n + 1 bytes are
    // allocated and copied.
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

std::string System::parseFilename(const std::string& url)
{
    // The file name is whatever Doc2 gives as the address's local name.
    return Doc2(url).localName();
}

std::string System::generateFile(const std::string& nearFile)
{
    std::string pattern;
    if (!nearFile.empty()) {
        std::string::size_type slash = nearFile.find_last_of('/');
        std::string dir = slash == std::string::npos ? std::string() : nearFile.substr(0, slash + 1);
        std::string name = slash == std::string::npos ? nearFile : nearFile.substr(slash + 1);
        // Beside nearFile, the hidden pattern lies in the same folder: "/a/b.wrl" gives
        // "/a/.b.wrl.XXXXXX", and a bare "b.wrl" gives ".b.wrl.XXXXXX" in the current folder.
        pattern = dir + "." + name + ".XXXXXX";
    } else {
        const char* tmp = std::getenv("TMPDIR");
        pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lumora-XXXXXX";
    }
    std::string name = pattern;
    // mkostemp replaces the six X's and creates the file exclusively, so two callers never get the
    // same name.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    // The descriptor was closed but the empty file stays, reserving the name until the caller
    // writes or removes it.
    return name;
}

System& defaultSystem()
{
    // A function-local static is built on its first call, so code in other files can reach it
    // during their own static initialisation.
    static System system;
    return system;
}

// The global points at the default system unless it is changed elsewhere.
System* theSystem = &defaultSystem();
