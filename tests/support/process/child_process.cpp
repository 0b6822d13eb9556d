/*
 * Starts a program with posix_spawn and follows it from a watcher thread. The constructor prepares
 * descriptors, environment and signals, spawns, and starts watch(), which polls the pipes, feeds
 * the input, gathers the output and reaps the child. Results reach callers under mutex_:
 * read_from() and record_exit() store them and notify changed_, on which the waiting methods
 * sleep. The destructor kills the child, waits for its recorded end, and joins the watcher before
 * it closes the descriptors they share.
 */
#include "child_process.h"
#include "sanitizer_build.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Without a pidfd the watcher looks for the end this often.
constexpr int EndCheckMs = 10;

// ThreadSanitizer's runtime can lose a signal that reaches a program while
// it defers it: a program of twenty lines that waits for SIGTERM through a
// self-pipe, as ours do, missed it about once in a hundred runs under load
// when built with it, and never in 240 without. Built with it, a request to
// close that the child has not followed within a second is sent again; the
// programs take a repeated request as the first one.
constexpr bool ResendCloseRequests = built_with_thread_sanitizer();
constexpr std::chrono::milliseconds ResendAfter{1000};

bool is_close_request(int number) { return number == SIGTERM || number == SIGINT || number == SIGHUP; }

std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The -1 makes a second call harmless and tells watch() to leave the descriptor out of its poll.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// The pointers lead into texts, which must outlive them unchanged. The closing null marks the end
// of the list for posix_spawn.
std::vector<char*> pointers_to(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const auto& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// A pidfd becomes readable when the process ends, so poll can wait for it beside the pipes. Where
// the kernel refuses the call the result is -1 too, and watch() falls back to checking at
// intervals.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// What posix_spawn is given, released however the start goes.
class SpawnSetup {
public:
    SpawnSetup(bool cleanSignals, bool ownProcessGroup) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        short flags = 0;
        // The programs under test must be able to take SIGTERM and SIGINT,
        // whatever the test's own threads have blocked or ignored.
        if (cleanSignals) {
            sigset_t none, all;
            sigemptyset(&none);
            sigfillset(&all);
            posix_spawnattr_setsigmask(&attributes_, &none);
            posix_spawnattr_setsigdefault(&attributes_, &all);
            flags |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        }
        if (ownProcessGroup) {
            // Group 0 makes the child the leader of a new group numbered like its pid, which is
            // why -pid_ later reaches the whole group.
            posix_spawnattr_setpgroup(&attributes_, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        posix_spawnattr_setflags(&attributes_, flags);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // dup2 drops close-on-exec from the copy, so of the O_CLOEXEC descriptors made here the
    // program keeps just these targets.
    void dup_to(int fd, int target) { posix_spawn_file_actions_adddup2(&actions_, fd, target); }
    void null_to(int target) { posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_RDONLY, 0); }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// The descriptors made for one start: the child's ends go once it runs,
// ours stay with the ChildProcess.
struct Ends {
    std::array<int, 2> in{-1, -1}, out{-1, -1}, err{-1, -1};
    int file = -1;
    ~Ends() {
        for (int* fd : {&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &file}) close_fd(*fd);
    }
};

void make_pipe(std::array<int, 2>& ends) {
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) throw std::runtime_error(errno_text("pipe"));
}

// Hands over ownership: the -1 left behind keeps ~Ends from closing the descriptor.
int take(int& fd) {
    const int taken = fd;
    fd = -1;
    return taken;
}

// One thread serves all the pipes, so none may block it. reap() also reads until the pipe is
// empty, which would hang on a blocking pipe that a grandchild still holds open.
int ours_nonblocking(int& fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return take(fd);
}

}  // namespace

std::string describe(const ChildExit& exit) {
    // A child ended by a signal has status -1, so the sign tells the two cases apart.
    if (exit.status >= 0) return "exit status " + std::to_string(exit.status);
    return "signal " + std::to_string(exit.signal) + " (" + ::strsignal(exit.signal) + ")";
}

// The number a shell would give: SIGTERM, which is 15, becomes 143.
int shell_status(const ChildExit& exit) { return exit.signal != 0 ? 128 + exit.signal : exit.status; }

std::ostream& operator<<(std::ostream& os, const ChildExit& exit) { return os << describe(exit); }

ChildOptions& ChildOptions::with_environment(std::vector<std::string> entries) {
    environment = std::move(entries);
    return *this;
}

ChildOptions& ChildOptions::with_input(std::string text) {
    input = std::move(text);
    return *this;
}

ChildOptions& ChildOptions::output_appended_to(std::string path) {
    streams = ChildStreams::ToFile;
    outputFile = std::move(path);
    return *this;
}

ChildOptions& ChildOptions::streams_inherited() {
    streams = ChildStreams::Inherited;
    return *this;
}

ChildOptions& ChildOptions::in_own_process_group() {
    ownProcessGroup = true;
    return *this;
}

ChildOptions& ChildOptions::keeping_signals() {
    inheritSignals = true;
    return *this;
}

ChildOptions& ChildOptions::found_on_path() {
    searchPath = true;
    return *this;
}

// An entry NAME=value replaces the inherited NAME, and one without "=" just removes it. Entries
// apply in order: with A=1 inherited, "A=2" followed by "A" leaves no A.
std::vector<std::string> environment_with(const std::vector<std::string>& entries) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    for (const auto& entry : entries) {
        const std::string name = variable_name(entry);
        std::erase_if(environment, [&](const std::string& e) { return variable_name(e) == name; });
        if (entry.find('=') != std::string::npos) environment.push_back(entry);
    }
    return environment;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, ChildOptions options) : options_(std::move(options)) {
    if (argv.empty()) throw std::invalid_argument("ChildProcess: no program to start");
    SpawnSetup setup(!options_.inheritSignals, options_.ownProcessGroup);
    // Closes the child's ends when the constructor is left, by a throw as well. If this process
    // kept a write end open, reading the output would not come to an end of file.
    Ends ends;
    switch (options_.streams) {
    case ChildStreams::Captured:
        if (options_.input.empty()) {
            // The child meets the end of its input at once instead of reading from the test's own.
            setup.null_to(0);
        } else {
            make_pipe(ends.in);
            setup.dup_to(ends.in[0], 0);
        }
        make_pipe(ends.out);
        make_pipe(ends.err);
        setup.dup_to(ends.out[1], 1);
        setup.dup_to(ends.err[1], 2);
        break;
    case ChildStreams::ToFile:
        // Both streams share this one open file, and O_APPEND puts each write at its end, so
        // output and errors stay in the order written.
        ends.file = ::open(options_.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (ends.file < 0) throw std::runtime_error(errno_text("cannot open " + options_.outputFile));
        setup.null_to(0);
        setup.dup_to(ends.file, 1);
        setup.dup_to(ends.file, 2);
        break;
    case ChildStreams::Inherited: break;
    }
    // Lets the destructor wake the watcher from a poll that has no time limit.
    if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error(errno_text("pipe"));

    const std::vector<std::string> environment = environment_with(options_.environment);
    const auto args = pointers_to(argv);
    const auto env = pointers_to(environment);
    const auto spawn = options_.searchPath ? ::posix_spawnp : ::posix_spawn;
    const int spawned = spawn(&pid_, args[0], setup.actions(), setup.attributes(), args.data(), env.data());
    // posix_spawn returns its error number, so the message is made from that and not from errno.
    if (spawned != 0) {
        close_fd(stop_[0]);
        close_fd(stop_[1]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }
    if (ends.in[1] >= 0) inputFd_ = ours_nonblocking(ends.in[1]);
    if (ends.out[0] >= 0) {
        out_.fd = ours_nonblocking(ends.out[0]);
        err_.fd = ours_nonblocking(ends.err[0]);
        out_.closed = err_.closed = false;
    }
    pidfd_ = open_pidfd(pid_);

    // The watcher takes no signal meant for the process: whoever waits for
    // them (a handler's thread, sigwait) keeps them.
    sigset_t all, before;
    // A new thread inherits the mask of the one that creates it, so blocking here covers the
    // watcher from its start; this thread's own mask is put back afterwards.
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
        watcher_ = std::thread(&ChildProcess::watch, this);
    } catch (...) {
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        ::kill(pid_, SIGKILL);
        // The destructor does not run when the constructor throws, and there is no watcher to reap
        // the child, so both jobs are done here.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        for (int* fd : {&out_.fd, &err_.fd, &inputFd_, &pidfd_, &stop_[0], &stop_[1]}) close_fd(*fd);
        throw;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

ChildProcess::~ChildProcess() {
    signal(SIGKILL);
    wait_exit();
    // A grandchild may still hold the output pipes open, and the watcher would go on polling them.
    // The descriptors are closed after the join, when the watcher can no longer use them.
    const char stop = 's';
    while (::write(stop_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    watcher_.join();
    for (int* fd : {&out_.fd, &err_.fd, &inputFd_, &pidfd_, &stop_[0], &stop_[1]}) close_fd(*fd);
}

// Normally runs until the child is reaped and both outputs have closed. Those are separate events,
// since a descendant can keep writing after the child has gone.
void ChildProcess::watch() {
    bool ended = false;
    for (;;) {
        if (ended && out_.fd < 0 && err_.fd < 0) break;
        pollfd fds[5];
        nfds_t count = 0;
        // The list is built anew each round, as descriptors close along the way. A negative one
        // does not advance count, so its slot is used again: with out closed and err open, err
        // gets index 1.
        const auto add = [&](int fd, short events) {
            fds[count] = {fd, events, 0};
            return fd >= 0 ? static_cast<int>(count++) : -1;
        };
        const int stop = add(stop_[0], POLLIN);
        const int out = add(out_.fd, POLLIN);
        const int err = add(err_.fd, POLLIN);
        const int in = add(inputFd_, POLLOUT);
        const int end = add(ended ? -1 : pidfd_, POLLIN);
        // With a pidfd, or once the child has ended, poll itself reports what is left to happen
        // and needs no limit.
        int timeout = !ended && pidfd_ < 0 ? EndCheckMs : -1;
        // A child that ignores the request causes no event, so the resend needs a wake-up of its
        // own.
        if (ResendCloseRequests && !ended && timeout < 0) timeout = static_cast<int>(ResendAfter.count());
        if (::poll(fds, count, timeout) < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            break;
        }
        if (ResendCloseRequests && !ended) resend_close_request();
        if (fds[stop].revents != 0) break;
        // A hang-up counts as well as data: the read then returns 0 and closes the stream. Left
        // unread, it would make each following poll return at once.
        if (out >= 0 && fds[out].revents != 0) read_from(out_);
        if (err >= 0 && fds[err].revents != 0) read_from(err_);
        if (in >= 0 && fds[in].revents != 0) write_input();
        // Without a pidfd end is -1, and each round tries to reap.
        if (!ended && (end < 0 || fds[end].revents != 0)) ended = reap();
    }
    // The destructor sends the stop byte after the end has been recorded, so that way out of the
    // loop returns here.
    if (ended) return;
    // Only when poll itself failed: the end must still be told.
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    record_exit(status);
}

// Reads once and returns true if data came, which lets reap() repeat it until the pipe is empty or
// closed. The text, its line count and closed change under the lock, so waiters see them agree.
bool ChildProcess::read_from(Stream& stream) {
    char buffer[65536];
    const ssize_t got = ::read(stream.fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    std::lock_guard lock(mutex_);
    if (got > 0) {
        stream.text.append(buffer, static_cast<std::size_t>(got));
        stream.lines += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
    } else {
        close_fd(stream.fd);
        stream.closed = true;
    }
    changed_.notify_all();
    return got > 0;
}

void ChildProcess::write_input() {
    const std::string& input = options_.input;
    // A write may take just a part, and inputWritten_ marks where to go on: of 100000 bytes, a
    // pipe with room for 65536 leaves 34464 for a later round. SIGPIPE is blocked in this thread,
    // so a child that closed its input shows as an error here.
    const ssize_t put = ::write(inputFd_, input.data() + inputWritten_, input.size() - inputWritten_);
    if (put < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // A child that stops reading (EPIPE) simply gets no more.
    if (put > 0) inputWritten_ += static_cast<std::size_t>(put);
    // Closing is what tells the child that its input is complete.
    if (put <= 0 || inputWritten_ == input.size()) close_fd(inputFd_);
}

// Collects the child if it has ended and does not wait for it: WNOHANG makes waitpid return 0
// while it runs.
bool ChildProcess::reap() {
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done != pid_) return false;
    // All it wrote is in the pipes by now: read it before telling the end.
    while (out_.fd >= 0 && read_from(out_)) {
    }
    while (err_.fd >= 0 && read_from(err_)) {
    }
    close_fd(inputFd_);
    record_exit(status);
    return true;
}

// Exit status 3 is stored as {3, 0}, an end by SIGKILL as {-1, 9}. Setting exit_ is what releases
// the waiting methods.
void ChildProcess::record_exit(int status) {
    std::lock_guard lock(mutex_);
    if (WIFEXITED(status))
        exit_ = ChildExit{WEXITSTATUS(status), 0};
    else
        exit_ = ChildExit{-1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
    changed_.notify_all();
}

// Asks the kernel as well, because a child can have ended before the watcher records it. WNOWAIT
// leaves it for the watcher to reap. If the watcher has reaped it already, waitid fails, and the
// call waits for the record too.
bool ChildProcess::running() const {
    std::unique_lock lock(mutex_);
    if (exit_) return false;
    // Zeroed so that si_pid still at 0 afterwards means that no end was found.
    siginfo_t info{};
    int checked = 0;
    while ((checked = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    if (checked == 0 && info.si_pid == 0) return true;
    // It has ended, and the watcher is about to say how.
    changed_.wait(lock, [&] { return exit_.has_value(); });
    return false;
}

void ChildProcess::resend_close_request() {
    const int number = closeRequest_.load();
    if (number == 0) return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    if (now - closeRequestedAt_.load() <
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(ResendAfter).count())
        return;
    // Not reaped yet (this thread reaps it), so the number is still its own.
    ::kill(options_.ownProcessGroup ? -pid_ : pid_, number);
    // Starts the interval again, so that repeats are at least a second apart.
    closeRequestedAt_.store(now);
}

void ChildProcess::signal(int number) const {
    if (ResendCloseRequests && is_close_request(number)) {
        // The time is stored before the number because the watcher reads the number first: on
        // seeing a first request it must not find an unset time and resend at once.
        closeRequestedAt_.store(std::chrono::steady_clock::now().time_since_epoch().count());
        closeRequest_.store(number);
    }
    // The group can outlive the child, so the signal is sent whether or not exit_ is set.
    if (options_.ownProcessGroup) {
        ::kill(-pid_, number);
        return;
    }
    // record_exit() takes the same lock, so a child whose end is recorded gets no signal.
    std::lock_guard lock(mutex_);
    if (!exit_) ::kill(pid_, number);
}

// Empty if the child is still unrecorded when patience runs out; an end recorded before the call
// returns at once.
std::optional<ChildExit> ChildProcess::wait_exit(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, patience, [&] { return exit_.has_value(); });
    return exit_;
}

ChildExit ChildProcess::wait_exit() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return exit_.has_value(); });
    return *exit_;
}

std::optional<ChildExit> ChildProcess::exit() const {
    std::lock_guard lock(mutex_);
    return exit_;
}

std::string ChildProcess::out() const {
    std::lock_guard lock(mutex_);
    return out_.text;
}

std::string ChildProcess::err() const {
    std::lock_guard lock(mutex_);
    return err_.text;
}

bool ChildProcess::wait_for_lines(std::size_t lines, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    // The end of the stream or of the child also stops the wait, and the count then decides:
    // asking for 3 lines from a child that ended after 2 gives false without using up the
    // patience.
    return changed_.wait_for(lock, patience, [&] { return out_.lines >= lines || out_.closed || exit_; }) &&
           out_.lines >= lines;
}

bool ChildProcess::wait_for_text(const Stream& stream, std::string_view text, std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    std::size_t from = 0;  // where the text may still begin
    bool found = false;
    changed_.wait_for(lock, patience, [&] {
        found = stream.text.find(text, from) != std::string::npos;
        // Skips what has been searched, except a tail that could hold the start of a match: after
        // 100 characters without a text of 5, the next search begins at 96.
        if (!found && stream.text.size() >= text.size()) from = stream.text.size() - text.size() + 1;
        return found || stream.closed || exit_.has_value();
    });
    return found;
}

bool ChildProcess::wait_for_out(std::string_view text, std::chrono::milliseconds patience) {
    return wait_for_text(out_, text, patience);
}

bool ChildProcess::wait_for_err(std::string_view text, std::chrono::milliseconds patience) {
    return wait_for_text(err_, text, patience);
}

// Compares with pid_, so it tells something about the child's group only if the child was started
// in one of its own.
bool ChildProcess::group_gone() const {
    // One that has ended but waits to be reaped (by init, once its parent
    // has gone before it) no longer runs; the kernel still counts it in.
    DIR* processes = ::opendir("/proc");
    // Without /proc, signal 0 merely tests whether the group exists, and here ended but unreaped
    // members count as well.
    if (processes == nullptr) return ::kill(-pid_, 0) != 0 && errno == ESRCH;
    bool gone = true;
    while (const dirent* entry = ::readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        // A process may vanish between the listing and the read, and is passed over. The name can
        // itself contain brackets and spaces, so the fields are taken after the last bracket: "42
        // (a) b) S 1 42" yields S, 1 and 42.
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        // After the name: state, parent, process group.
        std::istringstream fields(line.substr(line.rfind(')') + 1));
        char state = 0;
        long parent = 0, group = 0;
        if (!(fields >> state >> parent >> group)) continue;
        if (group == pid_ && state != 'Z' && state != 'X') {
            gone = false;
            break;
        }
    }
    ::closedir(processes);
    return gone;
}
