/* qlxblock.h - the records the block-diagram engine and a block module share: BlockRecord, its run
 * information, extension methods and port records.
 *
 * The words are laid out as named members in their word order (a word that holds a pointer is a
 * 64-bit member; reserved words keep the numbering readable). The host owns every record it makes;
 * a module only reads and writes the members named here.
 */
#ifndef LUMORA_QLXBLOCK_H
#define LUMORA_QLXBLOCK_H

#include "qlx.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QLX_BLOCK_RECORD_MARKER 5200229 /* BlockSizes entry 19 and the second element of x */
#define QLX_BLOCK_SIZES 38

/* BlockSizes entries (record words 5 to 42). */
enum {
    qlxSizeOutputPorts = 2,
    qlxSizeInputPorts = 3,
    qlxSizeCallArgument = 4, /* port index of a propagation call, task of the output call */
    qlxSizeSampleTimes = 6,
    qlxSizeParameters = 7,
    qlxSizeIntegerWork = 8,
    qlxSizeRealWork = 9,
    qlxSizePointerWork = 10,
    qlxSizeMarker = 19,
    qlxSizeOptions = 23,
    qlxSizePortMode = 31
};

enum {
    qlxPortModeDimensions = 1, /* ports described by dimension information, not widths */
    qlxPortModeCountSet = 2    /* set by the port-count setters */
};

enum { qlxRunFlagNoError = 0x1000 }; /* BlockRunInfo flags bit cleared whenever an error is stored */

typedef struct qlxBlockRecord qlxBlockRecord;

/* Dimension information of a port: width, number of dimensions, the dimensions. */
typedef struct qlxDimensionInfo {
    int32_t width;
    int32_t numDims;
    const int32_t* dims;
    int32_t reserved;
} qlxDimensionInfo;

typedef struct qlxInputPortRecord { /* 16 words */
    int32_t width;             /* 0 */
    int32_t directFeedthrough; /* 1 */
    int32_t dataType;          /* 2: -1 while not set */
    int32_t reserved3;
    const void* signal;        /* 4 */
    int32_t flags;             /* 6 */
    int32_t reserved7[9];
} qlxInputPortRecord;

typedef struct qlxOutputPortRecord { /* 14 words */
    int32_t width;      /* 0 */
    int32_t dataType;   /* 1 */
    int32_t reserved2;
    void* signal;       /* 3 */
    int32_t flags;      /* 5 */
    int32_t reserved6[4];
    int32_t* dims;      /* 10 */
    int32_t reserved12;
    int32_t numDims;    /* 13 */
} qlxOutputPortRecord;

/* Operations the host stores in a record. */
typedef int (*qlxSetPortCountFn)(void* context, int count);
typedef int (*qlxBlockCallbackFn)(qlxBlockRecord* record, int code, int value, void* pointer);
typedef int (*qlxSetOutputDimensionInfoFn)(qlxBlockRecord* record, int port, const qlxDimensionInfo* info);
typedef int (*qlxBooleanSupportFn)(void* dataTypeAccess);

/* Block methods, by the arguments they take. */
typedef void (*qlxRecordMethod)(qlxBlockRecord* record);
typedef void (*qlxPortMethod)(qlxBlockRecord* record, int port, intptr_t argument);
typedef void (*qlxPortTimeMethod)(qlxBlockRecord* record, int port, double sampleTime, double offset);
typedef void (*qlxOutputsMethod)(qlxBlockRecord* record, int task);
typedef void (*qlxPropagationMethod)(qlxBlockRecord* record, int port);

typedef struct qlxBlockRunInfo {
    int32_t ownRecord;                 /* 0: 1 in a record a module made itself */
    const double* times;               /* 1: one time per sample-time index */
    int32_t reserved3[10];
    int32_t stepKind;                  /* 13: 1 on a major step */
    int32_t guardTripped;              /* 14 */
    int32_t reserved15[14];
    uint32_t flags;                    /* 29 */
    int32_t reserved30[20];
    const qlxDimensionInfo* dimensionInfo; /* 50 */
    int32_t reserved52[12];
    qlxBlockCallbackFn callback;       /* 64 */
    int32_t reserved66[4];
    intptr_t infoArgument;             /* 70: data type, width or complexity */
    int32_t reserved72[8];
    qlxSetOutputDimensionInfoFn setOutputDimensionInfo; /* 80 */
    int32_t reserved82[10];
    double sampleTimeArgument;         /* 92-93 */
    double offsetArgument;             /* 94-95 */
} qlxBlockRunInfo;

typedef struct qlxBlockExtMethods {
    int32_t reserved0[2];
    qlxPortMethod setInputPortFrameData;          /* 2 */
    qlxBooleanSupportFn booleanSupported;         /* 3 */
    qlxRecordMethod setDefaultPortDimensionInfo;  /* 4 */
    qlxRecordMethod setDefaultPortDataTypes;      /* 5 */
    qlxRecordMethod setDefaultPortComplexSignals; /* 6 */
    int32_t reserved7[12];
    qlxPropagationMethod initializePropagationPass; /* 19 */
} qlxBlockExtMethods;

struct qlxBlockRecord {
    const char* modelName;           /* 0 */
    const char* path;                /* 1 */
    int32_t reserved2;
    qlxBlockRecord* root;            /* 3 */
    const char* errorStatus;         /* 4 */
    int32_t sizes[QLX_BLOCK_SIZES];  /* 5 to 42 */
    qlxSetPortCountFn setInputPortCount;   /* 43 */
    void* inputPortCountContext;           /* 44 */
    qlxSetPortCountFn setOutputPortCount;  /* 45 */
    void* outputPortCountContext;          /* 46 */
    qlxInputPortRecord* inputPorts;        /* 47 */
    qlxOutputPortRecord* outputPorts;      /* 48 */
    int32_t parameterCount;                /* 49 */
    const qaArray** parameters;            /* 50 */
    int32_t* parameterAttributes;          /* 51 */
    int32_t reserved52[14];
    qlxBlockExtMethods* extMethods;        /* 66 */
    int32_t reserved67;
    int32_t* integerWork;                  /* 68 */
    double* realWork;                      /* 69 */
    void** pointerWork;                    /* 70 */
    int32_t reserved71[12];
    qlxBlockRunInfo* runInfo;              /* 83 */
    int32_t reserved84[4];
    void* dataTypeAccess;                  /* 88 */
    int32_t reserved89[9];
    double* sampleTimes;                   /* 98 */
    double* offsetTimes;                   /* 99 */
    int32_t reserved100[3];
    int32_t* taskMap;                      /* 103 */
    /* Method slots, words 104 to 127. */
    qlxRecordMethod initializeSizes;       /* 104 */
    void* reserved105[2];
    qlxPortMethod setInputPortWidth;       /* 107: or its dimension information */
    qlxPortMethod setOutputPortWidth;      /* 108: or its dimension information */
    qlxPortMethod setInputPortDataType;    /* 109 */
    qlxPortMethod setOutputPortDataType;   /* 110 */
    qlxRecordMethod initSampleTimes;       /* 111 */
    qlxPortTimeMethod setInputPortSampleTime;  /* 112 */
    qlxPortTimeMethod setOutputPortSampleTime; /* 113 */
    qlxRecordMethod setWorkWidths;         /* 114 */
    void* reserved115[2];
    qlxRecordMethod start;                 /* 117 */
    qlxRecordMethod checkParameters;       /* 118 */
    qlxRecordMethod processParameters;     /* 119 */
    qlxRecordMethod getTimeOfNextVarHit;   /* 120 */
    qlxOutputsMethod outputs;              /* 121 */
    void* reserved122[2];
    qlxRecordMethod zeroCrossings;         /* 124 */
    qlxRecordMethod finish;                /* 125 */
    qlxPortMethod setInputPortComplexSignal;  /* 126 */
    qlxPortMethod setOutputPortComplexSignal; /* 127 */
};

/* Method flags of a method call (nlhs < 0; plhs[1] holds the record, prhs[3] the flag). */
enum {
    qlxFlagInitSampleTimes = 101,
    qlxFlagTimeOfNextVarHit = 103,
    qlxFlagOutputs = 104,
    qlxFlagFinish = 107,
    qlxFlagZeroCrossings = 108,
    qlxFlagSetWorkWidths = 111,
    qlxFlagCheckParameters = 112,
    qlxFlagSetInputPortDataType = 113,
    qlxFlagSetOutputPortDataType = 114,
    qlxFlagSetInputPortWidth = 115,
    qlxFlagSetOutputPortWidth = 116,
    qlxFlagStart = 117,
    qlxFlagProcessParameters = 118,
    qlxFlagSetInputPortComplexSignal = 120,
    qlxFlagSetOutputPortComplexSignal = 121,
    qlxFlagSetInputPortSampleTime = 122,
    qlxFlagSetOutputPortSampleTime = 123,
    qlxFlagSetInputPortDimensionInfo = 126,
    qlxFlagSetOutputPortDimensionInfo = 127,
    qlxFlagSetInputPortFrameData = 128,
    qlxFlagSetDefaultPortDimensionInfo = 131,
    qlxFlagSetDefaultPortDataTypes = 132,
    qlxFlagSetDefaultPortComplexSignals = 133,
    qlxFlagInitializePropagationPass = 142
};

/* Port data types: an index into the built-in types. */
enum {
    qlxTypeDouble = 0, qlxTypeSingle, qlxTypeInt8, qlxTypeUint8, qlxTypeInt16,
    qlxTypeUint16, qlxTypeInt32, qlxTypeUint32, qlxTypeBoolean, qlxTypeUnknown
};

#ifdef __cplusplus
}
#endif

#endif
