// The standard input, output and error of a program started with some of
// them closed (`penrelay 2>&-`). Not part of the Win32 subset.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// the files the program opens later (its guard's lock file, its settings,
// the port) never take their place and receive what is written to standard
// error or output. Call it first thing in main, before anything opens a
// file. On Windows there is nothing to do: files never take the place of
// the standard handles.
void keep_standard_streams_open();
