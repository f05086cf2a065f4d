// System: the services the scene library asks of its surroundings (clock, messages, network,
// files); one object is current at a time (theSystem) and an application may install its own.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class System {
public:
    System() = default;
    virtual ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Wall-clock time in seconds since 1970-01-01 UTC, with sub-second resolution.
    virtual double time();

    // The four message channels. Each takes a printf-style format; the library's callers never
    // pass user text as the format. A subclass replaces a channel by overriding its v* operation.
    void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void inform(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void verror(const char* format, va_list args);    // stderr, "Error: " prefix
    virtual void vwarn(const char* format, va_list args);     // stderr, "Warning: " prefix
    virtual void vinform(const char* format, va_list args);   // stdout
    virtual void vdebug(const char* format, va_list args);    // stderr, only when debug is on

    // True when the user asked to stop what runs now (Ctrl+C in the host). Long waits (httpFetch,
    // connectSocket) look at it several times a second and give up when it is set. The library's
    // own object answers false; a host's system object passes on the host's interrupt.
    virtual bool interruptRequested();

    // A connected TCP socket to host:port (a file descriptor the caller closes), or -1 when the
    // name does not resolve, no address accepts within networkTimeout(), or an interrupt comes.
    virtual int connectSocket(const std::string& host, int port);
    // The host of an "http://host[:port]/..." url, with its port (80 when none) stored at *port;
    // "" when url is not an http url.
    virtual std::string httpHost(const std::string& url, int* port);
    // Fetches an http url with an HTTP/1.0 GET (following up to five redirects) into a new
    // temporary file and returns its name; the caller removes it with removeFile. "" on failure,
    // with the reason on the warning channel and in lastFetchFailure(). The whole fetch, redirects
    // included, ends by fetchDeadline(), however the server trickles its answer, and at once on an
    // interrupt.
    virtual std::string httpFetch(const std::string& url);
    // Why the last httpFetch gave no file ("" after one that succeeded).
    const std::string& lastFetchFailure() const { return fetchFailure_; }
    // Deletes a file; false when it could not be deleted.
    virtual bool removeFile(const std::string& fileName);
    // A heap copy of a text that the caller owns (nullptr for nullptr).
    virtual std::unique_ptr<char[]> newstr(const char* text);
    // The local file name a url denotes ("file:" urls decoded, plain paths unchanged), or "" when
    // the url names no local file.
    virtual std::string parseFilename(const std::string& url);
    // An Anchor was followed to url (resolved against the world's own) with its parameter
    // entries; a host shows the document there. True when it was taken care of. The library's own
    // object cannot show anything: it says so on the warning channel and answers false.
    virtual bool loadUrl(const std::string& url, const std::vector<std::string>& parameters);

    // Creates a new, empty file with a unique name and returns the name ("" on failure): beside
    // nearFile (same directory, a hidden name derived from it) when given, else in $TMPDIR or /tmp.
    virtual std::string generateFile(const std::string& nearFile = std::string());

    void setDebug(bool on) { debug_ = on; }
    bool debugEnabled() const { return debug_; }
    // Limit for connecting and for each wait for data in httpFetch (seconds, default 10).
    void setNetworkTimeout(double seconds) { timeout_ = seconds; }
    double networkTimeout() const { return timeout_; }
    // Longest time a whole httpFetch may take (seconds, default 30); 0 or less: no overall limit,
    // only the limit on each wait.
    void setFetchDeadline(double seconds) { fetchDeadline_ = seconds; }
    double fetchDeadline() const { return fetchDeadline_; }
    // Largest document httpFetch accepts (bytes, default 256 MiB).
    void setMaxFetchSize(std::size_t bytes) { maxFetch_ = bytes; }
    std::size_t maxFetchSize() const { return maxFetch_; }
    // Memory one world load may take for its text and the nodes and values it makes (bytes,
    // estimated while reading); a load that would need more stops with an error naming the file.
    // 0 restores the default: $LUMORA_LOAD_MEMORY_LIMIT (bytes) when set, else a quarter of the
    // machine's physical memory.
    void setLoadMemoryLimit(std::size_t bytes) { loadMemory_ = bytes; }
    std::size_t loadMemoryLimit() const;

private:
    // Reports a failed fetch on the warning channel and keeps the reason; always "".
    std::string fetchFailed(const std::string& url, const std::string& reason);

    bool debug_ = false;
    double timeout_ = 10.0;
    double fetchDeadline_ = 30.0;
    std::string fetchFailure_;
    std::size_t maxFetch_ = std::size_t(256) << 20;
    std::size_t loadMemory_ = 0;
};

// The current system object: the library's own until an application installs another one
// (which must then outlive its use, or be replaced again before it goes).
extern System* theSystem;
// The library's own system object, which theSystem starts with.
System& defaultSystem();
