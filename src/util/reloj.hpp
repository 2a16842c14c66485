#pragma once
// The shop's clock: the moment every business record is stamped with, read by
// the local-date helpers and by SQLite's 'now' alike, so that a record's
// stamp and the day it is filed under never disagree. It follows the system
// clock unless a test (or the whole-shop simulation) holds it at a moment of
// its choosing to run days and months in seconds.
//
// It is the installation's clock, one per process: commands resume on other
// threads (tasks that wait on the SRI), background work stamps records too,
// and SQLite asks its file layer for the time, so no narrower holder would
// reach all of them.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace pos::reloj {

// Now, in milliseconds since the epoch: the held moment while the clock is
// held, the system's otherwise. Thread-safe.
int64_t ahora_ms();
// Now, in seconds since the epoch.
std::time_t ahora();

// Holds the clock at `t` (seconds since the epoch) until it is moved or let go.
void fijar(std::time_t t);
// Holds the clock at a local time written "yyyy-mm-dd hh:mm:ss"; false (and
// nothing changed) when the text is not such a time.
bool fijar_local(std::string_view local);
// Moves a held clock forward (a free clock is held from now on first).
void avanzar(std::chrono::milliseconds d);
// Lets the clock follow the system again.
void soltar();
// Whether a test holds it.
bool fijado();

// A local time "yyyy-mm-dd hh:mm:ss" as seconds since the epoch; nothing when
// the text is not such a time.
std::optional<std::time_t> local_a_epoch(std::string_view local);

}  // namespace pos::reloj
