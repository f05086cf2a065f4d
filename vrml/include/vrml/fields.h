// All VRML97 field types of the scene library.
#pragma once

#include "VrmlField.h"
#include "VrmlMField.h"
#include "VrmlNodeField.h"
#include "VrmlSField.h"
