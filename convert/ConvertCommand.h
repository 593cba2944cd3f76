#pragma once

// The command line's jobs that make no window: help, the version and conversions.
namespace ConvertCommand {

// Runs them; returns the exit status.
int Run(int argc, char **argv);

} // namespace ConvertCommand
