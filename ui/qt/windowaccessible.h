#pragma once

// Makes screen readers see the program's window (TfrmMain) as a frame named
// by its caption rather than as an anonymous filler; idempotent.
void InstallWindowAccessible();
