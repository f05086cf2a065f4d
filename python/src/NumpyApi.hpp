// NumpyApi.hpp - the NumPy C API as every source of the extension includes it (imported once at load).
#pragma once

#include <Python.h>

#define PY_ARRAY_UNIQUE_SYMBOL lumora_ARRAY_API
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#ifndef LUMORA_IMPORT_NUMPY
#define NO_IMPORT_ARRAY
#endif
#include <numpy/arrayobject.h>
