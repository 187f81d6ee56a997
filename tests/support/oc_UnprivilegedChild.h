#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace oc::test
{

// Runs the function in a forked child that gave up root's rights first (to the user and group 65534), so
// that file permissions hold for it even when the tests run as root; gives the child's exit status, the
// function's result, or -1 when the child could not be run. The child must not use GoogleTest
// assertions; it only computes its result.
inline int runInUnprivilegedChild(const std::function<int()>& function)
{
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0)
    {
        constexpr uid_t nobody = 65534;
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(125);
        _exit(function());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace oc::test
