#pragma once

// Makes screen readers see a form's window (QtFormWindow) as a frame named
// by its caption rather than as an anonymous filler; idempotent.
void InstallWindowAccessible();
