// Where a process that does not end is waiting: for a test whose program
// missed its deadline, so that a hang seen once on a loaded machine says
// where it was. One line per thread from /proc (its name, state, the kernel
// function it sleeps in and its system call), then each thread's stack
// from gdb where gdb is installed. Linux only; never throws.
#pragma once

#include <string>
#include <sys/types.h>

std::string thread_report(pid_t pid);
