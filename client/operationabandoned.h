#pragma once

// Thrown by the TCP client when the caller's wait hook gave up on a pending
// network operation. The caller chose to leave, so this is no failure to
// report: it is deliberately not a std::exception, which lets it pass the
// handlers that show an error box, up to the event dispatch that ends it
// silently.
struct OperationAbandoned {};
