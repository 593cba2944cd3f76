// Preloaded into the editor by the kill-during-save test: writes of files in
// the folder named by NFOPAINT_SLOW_DIR are held up, once the trigger file exists, so the test can kill the
// editor while a save is in flight.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

static int slowed(int fd)
{
    const char *dir = getenv("NFOPAINT_SLOW_DIR");
    const char *trigger = getenv("NFOPAINT_SLOW_TRIGGER");
    char link[64], target[PATH_MAX];
    if (!dir || !trigger || access(trigger, F_OK) != 0)
        return 0;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = 0;
    return strncmp(target, dir, strlen(dir)) == 0;
}

static void hold(int fd)
{
    if (slowed(fd)) {
        FILE *mark = fopen(getenv("NFOPAINT_SLOW_MARK"), "w");
        if (mark)
            fclose(mark);
        sleep(30);
    }
}

ssize_t writev(int fd, const struct iovec *iov, int count)
{
    static ssize_t (*real)(int, const struct iovec *, int);
    if (!real)
        real = (ssize_t (*)(int, const struct iovec *, int))dlsym(RTLD_NEXT, "writev");
    hold(fd);
    return real(fd, iov, count);
}

ssize_t write(int fd, const void *buf, size_t len)
{
    static ssize_t (*real)(int, const void *, size_t);
    if (!real)
        real = (ssize_t (*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    hold(fd);
    return real(fd, buf, len);
}

/* With NFOPAINT_FAIL_SYNC set, every sync fails as a failing disk's would. */
static int sync_fails(void)
{
    if (!getenv("NFOPAINT_FAIL_SYNC"))
        return 0;
    errno = EIO;
    return 1;
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    return sync_fails() ? -1 : real(fd);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    return sync_fails() ? -1 : real(fd);
}
