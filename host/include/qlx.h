/* qlx.h - the host's plug-in API (qlx...) and array API (qa...) that every module is built against.
 *
 * A module is a shared object exporting qlxFunction. Everything it exchanges with the host goes
 * through qaArray values and the functions declared here. The implementation is libqlxhost; modules
 * and the front end link its one shared copy, so arrays, call frames and handlers are common to all.
 *
 * Defined behaviour on bad input (never a crash):
 *  - A null array given to a query (qaGet..., qaIs...) answers "nothing": 0, NULL, false or
 *    qaUNKNOWN_CLASS. qaDestroyArray(NULL) and qaFree(NULL) do nothing.
 *  - A query of the wrong class answers the same way (qaGetPr of a cell is NULL, qaGetIr of a full
 *    array is NULL, qaGetCell of a struct is NULL, qaGetField of a cell is NULL).
 *  - An index out of range in qaGetCell/qaGetField answers NULL; in qaSetCell/qaSetField/
 *    qaSetFieldByNumber it raises the host error "QLX:indexoutofrange".
 *  - qaSetCell/qaSetField on an array of the wrong class raise "QLX:wrongclass".
 *  - An array stored into a cell or struct belongs to that container from then on; storing replaces
 *    (and destroys) the element that was there.
 */
#ifndef LUMORA_QLX_H
#define LUMORA_QLX_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QLX_API __attribute__((visibility("default")))
#define QLX_NORETURN __attribute__((noreturn))
#define QLX_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define QLX_API
#define QLX_NORETURN
#define QLX_PRINTF(fmt, args)
#endif

typedef struct qaArray_tag qaArray;

typedef size_t qaSize;       /* a dimension or element count */
typedef size_t qaIndex;      /* a sparse row index or column start */
typedef bool qaLogical;      /* one element of a logical array */
typedef char qaChar;         /* one element of a char array: UTF-8 bytes */

/* Class identifiers: the numbers are part of the interface (fields of the scene library use them). */
typedef enum {
    qaUNKNOWN_CLASS = 0,
    qaCELL_CLASS = 1,
    qaSTRUCT_CLASS = 2,
    qaLOGICAL_CLASS = 3,
    qaCHAR_CLASS = 4,
    qaVOID_CLASS = 5,
    qaDOUBLE_CLASS = 6,
    qaSINGLE_CLASS = 7,
    qaINT8_CLASS = 8,
    qaUINT8_CLASS = 9,
    qaINT16_CLASS = 10,
    qaUINT16_CLASS = 11,
    qaINT32_CLASS = 12,
    qaUINT32_CLASS = 13,
    qaINT64_CLASS = 14,
    qaUINT64_CLASS = 15
} qaClassID;

typedef enum { qaREAL = 0, qaCOMPLEX = 1 } qaComplexity;

/* ---- plug-in API ------------------------------------------------------------------------------ */

/* The one function a module exports. nlhs < 0 marks a call from the block-diagram engine. */
typedef void (*qlxFunctionPtr)(int nlhs, qaArray* plhs[], int nrhs, const qaArray* prhs[]);

/* Raise a host error: never returns; the module call ends and every temporary of it is released. */
QLX_API QLX_NORETURN void qlxErrMsgIdAndTxt(const char* identifier, const char* format, ...) QLX_PRINTF(2, 3);
QLX_API QLX_NORETURN void qlxErrMsgTxt(const char* text);
/* Show a warning through the front end's warning handler and return. */
QLX_API void qlxWarnMsgIdAndTxt(const char* identifier, const char* format, ...) QLX_PRINTF(2, 3);
/* Print through the front end's print handler; returns the number of bytes printed. */
QLX_API int qlxPrintf(const char* format, ...) QLX_PRINTF(1, 2);
/* Run the host function registered under name. Results stored in out[] belong to the current
 * module call (released when it ends unless returned). 0 on success; while the trap flag is set an
 * error inside gives a non-zero status instead of ending the module call. An unknown name is an
 * error of identifier "QLX:undefinedfunction". */
QLX_API int qlxCallQuelix(int nout, qaArray* out[], int nin, qaArray* in[], const char* name);
QLX_API void qlxSetTrapFlag(int trap);
/* Keep a qaCalloc block beyond the current module call; the module frees it with qaFree. */
QLX_API void qlxMakeMemoryPersistent(void* ptr);
/* fn runs once when the host unloads the module that registered it. 0 on success. */
QLX_API int qlxAtExit(void (*fn)(void));
/* True while the user has asked to stop the running command (Ctrl+C in the front end). A module
 * that waits or loops for long looks at it now and then and ends its command early when it is set;
 * the front end then reports the interrupt itself. */
QLX_API bool qlxIsInterruptPending(void);

/* ---- array creation --------------------------------------------------------------------------- */

QLX_API qaArray* qaCreateDoubleScalar(double value);
QLX_API qaArray* qaCreateDoubleMatrix(qaSize m, qaSize n, qaComplexity complexity);
QLX_API qaArray* qaCreateLogicalScalar(bool value);
QLX_API qaArray* qaCreateLogicalMatrix(qaSize m, qaSize n);
QLX_API qaArray* qaCreateNumericMatrix(qaSize m, qaSize n, qaClassID classid, qaComplexity complexity);
QLX_API qaArray* qaCreateNumericArray(qaSize ndim, const qaSize* dims, qaClassID classid, qaComplexity complexity);
/* A 1 x strlen(text) char row (0 x 0 for NULL or ""). */
QLX_API qaArray* qaCreateString(const char* text);
QLX_API qaArray* qaCreateCellMatrix(qaSize m, qaSize n);
QLX_API qaArray* qaCreateStructMatrix(qaSize m, qaSize n, int nfields, const char** fieldnames);

/* ---- element access --------------------------------------------------------------------------- */

QLX_API void qaSetCell(qaArray* cell, qaIndex index, qaArray* value);
/* Sets field "name" of element index; a name the struct lacks raises "QLX:nosuchfield". */
QLX_API void qaSetField(qaArray* s, qaIndex index, const char* name, qaArray* value);
QLX_API void qaSetFieldByNumber(qaArray* s, qaIndex index, int fieldnumber, qaArray* value);
QLX_API qaArray* qaGetCell(const qaArray* cell, qaIndex index);
QLX_API qaArray* qaGetField(const qaArray* s, qaIndex index, const char* name);

QLX_API double* qaGetPr(const qaArray* a);       /* real part of a double array, full or sparse */
QLX_API double* qaGetPi(const qaArray* a);       /* imaginary part, NULL when real */
QLX_API void* qaGetData(const qaArray* a);       /* raw data of any numeric, logical or char array */
QLX_API qaLogical* qaGetLogicals(const qaArray* a);
QLX_API double qaGetScalar(const qaArray* a);    /* first element as double (numeric, logical or char);
                                                  0 when empty, a cell or a struct */
QLX_API qaSize qaGetM(const qaArray* a);
QLX_API qaSize qaGetN(const qaArray* a);         /* product of the dimensions after the first */
QLX_API qaSize qaGetNumberOfElements(const qaArray* a);
QLX_API const qaSize* qaGetDimensions(const qaArray* a);
QLX_API qaSize qaGetNumberOfDimensions(const qaArray* a);
QLX_API qaClassID qaGetClassID(const qaArray* a);
/* Copies at most size-1 characters and a terminator. 0 on success, 1 when a is not char or the
 * text was cut. */
QLX_API int qaGetString(const qaArray* a, char* buffer, qaSize size);
/* A new terminated copy of a char array's text (qaFree releases it); NULL when a is not char. */
QLX_API char* qaArrayToString(const qaArray* a);

QLX_API qaIndex* qaGetIr(const qaArray* a);      /* sparse row indices (nzmax of them) */
QLX_API qaIndex* qaGetJc(const qaArray* a);      /* sparse column starts (n + 1 of them) */
QLX_API qaSize qaGetNzmax(const qaArray* a);

/* ---- tests ------------------------------------------------------------------------------------ */

QLX_API bool qaIsChar(const qaArray* a);
QLX_API bool qaIsDouble(const qaArray* a);
QLX_API bool qaIsNumeric(const qaArray* a);      /* double, single and the integer classes */
QLX_API bool qaIsLogical(const qaArray* a);
QLX_API bool qaIsLogicalScalarTrue(const qaArray* a);
QLX_API bool qaIsCell(const qaArray* a);
QLX_API bool qaIsStruct(const qaArray* a);
QLX_API bool qaIsEmpty(const qaArray* a);
QLX_API bool qaIsSparse(const qaArray* a);
QLX_API bool qaIsComplex(const qaArray* a);

/* ---- memory ----------------------------------------------------------------------------------- */

/* Zeroed memory owned by the current module call (released when it ends unless made persistent).
 * NULL when it cannot be had. */
QLX_API void* qaCalloc(size_t n, size_t size);
QLX_API void qaFree(void* ptr);
/* Destroys an array and everything it contains; an array stored in a container must not be
 * destroyed on its own. */
QLX_API void qaDestroyArray(qaArray* a);

#ifdef __cplusplus
}
#endif

#endif
