/* StateSnapshot: a copy of tarnview's module-wide settings and counters, for diagnostics and tests. */
#ifndef TARNVIEW_STATE_SNAPSHOT_H
#define TARNVIEW_STATE_SNAPSHOT_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
    bool logicalAsChar;
    bool int32AsDouble;
    bool singleAsDouble;
    bool deployed;
    bool verbose;
    int32_t httpPort;
    int32_t vrPort;
    int32_t transportTimeoutSeconds;
    char mainPageDirectory[1024];
    char resourceDirectory[1024];
    uint32_t callbackFigure;
    uint64_t worldCount;
    uint64_t figureCount;
    uint64_t watchCount;
    bool httpServerRunning;
    bool vrpServerRunning;
    bool windowingLibraryStarted;
    bool updateTimerArmed;
    uint64_t timerPassesRun;
} TarnviewStateSnapshot;

/* Exported by tarnview.qlx next to qlxFunction; fills *snapshot from the current module state. */
typedef void (*TarnviewStateSnapshotFunction)(TarnviewStateSnapshot* snapshot);
#define TARNVIEW_STATE_SNAPSHOT_SYMBOL "tarnviewStateSnapshot"

#ifdef __cplusplus
}
#endif

#endif
