// The end-to-end tests' fixtures in one include: running programs (harness.h), the pupils'
// programs (programs.h), the tools' command lines (tool_lines.h), tool folders with recorders
// and their logs (tool_folders.h), and ports, the simulated board and removable drives
// (devices.h).
#ifndef LUMO_TESTS_E2E_FIXTURES_H_
#define LUMO_TESTS_E2E_FIXTURES_H_

#include "devices.h"
#include "harness.h"
#include "programs.h"
#include "tool_folders.h"
#include "tool_lines.h"

#endif  // LUMO_TESTS_E2E_FIXTURES_H_
