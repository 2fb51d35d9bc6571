#pragma once
// System calls refused as a sandbox or container profile refuses them: a seccomp filter
// on the calling thread and the threads it starts afterwards. A filter cannot be taken
// off again, so tests install it only in a process of their own (a death test's child).
#include <cerrno>
#include <cstddef>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
#define LENTAR_SECCOMP_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define LENTAR_SECCOMP_ARCH AUDIT_ARCH_AARCH64
#endif

// The kernel can refuse system calls with an error of the filter's choice.
inline bool canRefuseSystemCalls()
{
#ifdef LENTAR_SECCOMP_ARCH
    const unsigned action = SECCOMP_RET_ERRNO;
    return ::syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0;
#else
    return false;
#endif
}

// From now on each of `calls` (SYS_ numbers) fails with `error` on this thread and the
// threads it starts; false when the filter could not be installed.
inline bool refuseSystemCalls(std::initializer_list<long> calls, int error)
{
#ifdef LENTAR_SECCOMP_ARCH
    std::vector<sock_filter> program{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, LENTAR_SECCOMP_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (long call : calls) {
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), 0, 1));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (unsigned(error) & SECCOMP_RET_DATA)));
    }
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
#else
    (void)calls;
    (void)error;
    return false;
#endif
}
