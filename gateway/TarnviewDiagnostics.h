/* TarnviewDiagnostics: what tarnview.qlx exports next to qlxFunction to show its state and its command lookup. */
#ifndef TARNVIEW_DIAGNOSTICS_H
#define TARNVIEW_DIAGNOSTICS_H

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

/* Fills *snapshot from the current module state. */
typedef void (*TarnviewStateSnapshotFunction)(TarnviewStateSnapshot* snapshot);
#define TARNVIEW_STATE_SNAPSHOT_SYMBOL "tarnviewStateSnapshot"

/* The command a name chooses in the command table, by the same lookup a command call runs.
 * Returns 0 and sets *command to the command's full name (static text) when one is chosen,
 * 1 when the name is ambiguous, 2 when it begins no command name. */
typedef int (*TarnviewMatchCommandFunction)(const char* name, const char** command);
#define TARNVIEW_MATCH_COMMAND_SYMBOL "tarnviewMatchCommand"

/* The name of the command in row index of the command table (static text), NULL past its end. */
typedef const char* (*TarnviewCommandNameFunction)(uint64_t index);
#define TARNVIEW_COMMAND_NAME_SYMBOL "tarnviewCommandName"

#ifdef __cplusplus
}
#endif

#endif
