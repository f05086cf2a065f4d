/* qcl.h: the deployment runtime's interface, through which TALMENv1 runs a packed component. */
#ifndef QCL_H
#define QCL_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QCL_API __attribute__((visibility("default")))
#else
#define QCL_API
#endif

/* Size of the buffer that receives the component directory (the directory part of argv[0]). */
#define QCL_PATH_BUFFER 521

/* Receives a text the runtime or the component writes; returns the number of bytes written. */
typedef int (*qclOutputHandler)(const char* text);

/* A component as the launcher describes it. Relative paths are taken from componentDirectory.
   The keys and the identifier are fixed per build of the launcher (docs/deploy.md). */
typedef struct qclComponentDescription {
    const char* publicKey;          /* hex of the DER public key that verifies the component's signature */
    const char* componentName;      /* names the description and signature files in the directory */
    const char* root;               /* reserved; empty */
    const char* sessionKey;         /* hex; the signed description must carry the same value */
    const char* const* searchPaths; /* where the component's Python modules are looked for */
    size_t searchPathCount;
    const char* const* classPaths;  /* archives of another language; none here */
    size_t classPathCount;
    const char* const* libraryPaths; /* folders of host modules shipped with the component */
    size_t libraryPathCount;
    const char* const* runtimeOptions;
    size_t runtimeOptionCount;
    const char* const* secondOptions;
    size_t secondOptionCount;
    const char* componentIdentifier; /* the signed description must carry the same value */
    const char* const* warningStates; /* "off:ID" / "on:ID" for lumora.HostWarning */
    size_t warningStateCount;
    char* componentDirectory;        /* QCL_PATH_BUFFER characters, filled in by the launcher */
} qclComponentDescription;

typedef struct qclInstance qclInstance;
typedef int (*qclRunFunction)(int argc, const char** argv);

QCL_API bool qclInitializeApplication(const char** options, size_t count);
QCL_API int qclRunMain(qclRunFunction run, int argc, const char** argv);
QCL_API void separatePathName(const char* path, char* buffer, size_t size);
QCL_API bool qclqcrInitialize(void);
/* standalone: 1 when the component is the whole application; flags and reserved: 0. */
QCL_API bool qclInitializeComponentInstance(qclInstance** instance, const qclComponentDescription* description,
                                            int standalone, int flags, int reserved,
                                            qclOutputHandler errorOutput, qclOutputHandler printOutput);
/* Runs the component's function with argv[1..]; 0 on success, non-zero when it fails. */
QCL_API int qclMain(qclInstance* instance, int argc, const char** argv, const char* function, int resultCount);
/* Returns when no figure window of the component is open (instance 0: of any instance). */
QCL_API bool qclWaitForFiguresToDie(qclInstance* instance);
QCL_API void qclTerminateInstance(qclInstance** instance);
QCL_API void qclTerminateApplication(void);
/* stream 1: standard output, 2: standard error. Returns the bytes written, -1 on a bad stream. */
QCL_API int qclWrite(int stream, const char* text, size_t length);

#ifdef __cplusplus
}
#endif

#endif
