/* Runs a program several times with standard input from a file and standard
 * output into a pipe that it drains, and reports the wall time (monotonic
 * clock), the child's peak resident memory and the bytes it wrote:
 *
 *   runner [-n RUNS] [-i INPUT] [-t TIMEOUT_SECONDS] -- PROGRAM [ARGS...]
 *
 * prints one line "runs=R mean_s=M min_s=M max_rss_kib=K out_bytes=B status=S"
 * where S is "ok", "exit:N", "signal:N" or "timeout" (of the last run). */
#define _DEFAULT_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* Seconds from an arbitrary starting point: only the difference of two calls means anything, and
   setting the system clock does not disturb it. */
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

struct run {
    double seconds;
    long max_rss_kib;
    unsigned long long out_bytes;
    char status[32];
};

/* Returns -1 with errno set if the pipe or the fork fails; a program that cannot be started still
   counts as a run and shows in r->status. */
static int run_once(char** argv, const char* input, double timeout, struct run* r) {
    int out[2];
    if (pipe(out) != 0) return -1;
    double start = now();
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        int in = open(input, O_RDONLY);
        /* The child reports its own failures by exit code: 126 if the input cannot be opened, 127
           if execvp returns. _exit leaves the stdio buffers copied from the parent unflushed. */
        if (in < 0) _exit(126);
        dup2(in, 0);
        dup2(out[1], 1);
        close(in);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv);
        _exit(127);
    }
    /* The parent must give up its write end, or read would never see end of file after the child
       exits. */
    close(out[1]);
    static char buffer[1 << 16];
    r->out_bytes = 0;
    int timed_out = 0;
    for (;;) {
        double left = timeout - (now() - start);
        if (left <= 0) {
            kill(child, SIGKILL);
            timed_out = 1;
            break;
        }
        struct pollfd p = {.fd = out[0], .events = POLLIN};
        /* Adding 1 ms makes up for the truncation: with 0.0004 s left the product truncates to 0,
           and poll would return at once and spin until the deadline. */
        int ready = poll(&p, 1, (int)(left * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        /* Nothing arrived in time; the top of the loop decides whether the deadline has passed. */
        if (ready == 0) continue;
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        r->out_bytes += (unsigned long long)n;
    }
    close(out[0]);
    int status;
    struct rusage usage;
    /* wait4 reaps the child and gives the resource usage of this run alone, not a maximum over
       earlier runs. */
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    r->seconds = now() - start;
    r->max_rss_kib = usage.ru_maxrss;
    /* Tested first, since a child killed at the deadline would otherwise be reported as
       "signal:9". */
    if (timed_out)
        snprintf(r->status, sizeof r->status, "timeout");
    else if (WIFSIGNALED(status))
        snprintf(r->status, sizeof r->status, "signal:%d", WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        snprintf(r->status, sizeof r->status, "exit:%d", WEXITSTATUS(status));
    else
        snprintf(r->status, sizeof r->status, "ok");
    return 0;
}

int main(int argc, char** argv) {
    int runs = 1;
    const char* input = "/dev/null";
    double timeout = 600;
    int i = 1;
    for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
        /* An option without a value stops the scan at the last argument, which the check below
           turns into the usage message. */
        if (i + 1 >= argc) break;
        if (strcmp(argv[i], "-n") == 0)
            runs = atoi(argv[++i]);
        else if (strcmp(argv[i], "-i") == 0)
            input = argv[++i];
        else if (strcmp(argv[i], "-t") == 0)
            timeout = atof(argv[++i]);
    }
    if (i + 1 >= argc || runs < 1) {
        fputs("usage: runner [-n RUNS] [-i INPUT] [-t TIMEOUT] -- PROGRAM [ARGS...]\n", stderr);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    double sum = 0, best = 0;
    long rss = 0;
    struct run r;
    for (int k = 0; k < runs; ++k) {
        /* With "-n 3 -- prog x", i stops at 3 and argv + 4 is {"prog", "x", NULL}, already the
           terminated vector execvp needs. */
        if (run_once(argv + i + 1, input, timeout, &r) != 0) {
            perror("runner");
            return 1;
        }
        sum += r.seconds;
        /* best starts at 0, which no run could beat, so the first run sets it. */
        if (k == 0 || r.seconds < best) best = r.seconds;
        if (r.max_rss_kib > rss) rss = r.max_rss_kib;
    }
    /* Time is averaged and memory is the highest of all runs, but out_bytes, like status, comes
       from the last run. */
    printf("runs=%d mean_s=%.9f min_s=%.9f max_rss_kib=%ld out_bytes=%llu status=%s\n", runs,
           sum / runs, best, rss, r.out_bytes, r.status);
    return 0;
}
