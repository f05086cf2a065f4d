// The field classes scripts use. They are plain script objects, so reading and changing them costs
// no call out of the script engine; FieldValues.cpp reads and makes them by their property names.
#include "ScriptPrelude.h"

namespace vrml::script {

// The result points at a string literal, so the text lives for the whole program and the caller
// frees nothing. The code is one function called with the top level's this, which receives the
// constructors through define as non-writable, non-enumerable, non-configurable properties. 'use
// strict' applies only inside that function. num(v, d) gives Number(v), or d when that is NaN
// (only NaN fails v === v). fmt rounds to six decimals, so 0.1234567 prints as 0.123457.
const char* preludeSource() {
    // Constructors coerce with +v || 0, so undefined or non-numeric parts become 0, and indexAlias
    // makes v[0] read and write v.x, coercing what is written. For setHSV, h = 120, s = 1, v = 1
    // gives sector 2 with f = 0 and p = t = 0, so row [p, v, t] sets the colour to 0 1 0.
    // SFRotation takes four numbers (z defaults to 1), an axis and angle, or two vectors (the turn
    // from the first to the second). multiply applies this rotation first. MF constructors return
    // arrays given the type's prototype and convert only the arguments passed.
    return R"JS((function (g) {
'use strict';
function num(v, d) { v = Number(v); return v === v ? v : d; }
function fmt(v) { return String(Math.round(v * 1e6) / 1e6); }
function indexAlias(proto, names) {
  names.forEach(function (n, i) {
    Object.defineProperty(proto, String(i), {
      get: function () { return this[n]; },
      set: function (v) { this[n] = num(v, 0); } });
  });
}
function define(name, ctor, proto) {
  ctor.prototype = proto; proto.constructor = ctor;
  Object.defineProperty(g, name, { value: ctor, writable: false, enumerable: false, configurable: false });
}

// Constructors convert inline (+v || 0): they run for nearly every event a script sends.
function SFVec2f(x, y) { this.x = +x || 0; this.y = +y || 0; }
define('SFVec2f', SFVec2f, {
  add: function (v) { return new SFVec2f(this.x + v.x, this.y + v.y); },
  subtract: function (v) { return new SFVec2f(this.x - v.x, this.y - v.y); },
  multiply: function (s) { return new SFVec2f(this.x * s, this.y * s); },
  divide: function (s) { return new SFVec2f(this.x / s, this.y / s); },
  dot: function (v) { return this.x * v.x + this.y * v.y; },
  length: function () { return Math.sqrt(this.x * this.x + this.y * this.y); },
  negate: function () { return new SFVec2f(-this.x, -this.y); },
  normalize: function () { var l = this.length(); return l ? this.divide(l) : new SFVec2f(0, 0); },
  toString: function () { return fmt(this.x) + ' ' + fmt(this.y); }
});
indexAlias(SFVec2f.prototype, ['x', 'y']);

function SFVec3f(x, y, z) { this.x = +x || 0; this.y = +y || 0; this.z = +z || 0; }
define('SFVec3f', SFVec3f, {
  add: function (v) { return new SFVec3f(this.x + v.x, this.y + v.y, this.z + v.z); },
  subtract: function (v) { return new SFVec3f(this.x - v.x, this.y - v.y, this.z - v.z); },
  multiply: function (s) { return new SFVec3f(this.x * s, this.y * s, this.z * s); },
  divide: function (s) { return new SFVec3f(this.x / s, this.y / s, this.z / s); },
  dot: function (v) { return this.x * v.x + this.y * v.y + this.z * v.z; },
  cross: function (v) {
    return new SFVec3f(this.y * v.z - this.z * v.y, this.z * v.x - this.x * v.z, this.x * v.y - this.y * v.x);
  },
  length: function () { return Math.sqrt(this.dot(this)); },
  negate: function () { return new SFVec3f(-this.x, -this.y, -this.z); },
  normalize: function () { var l = this.length(); return l ? this.divide(l) : new SFVec3f(0, 0, 0); },
  toString: function () { return fmt(this.x) + ' ' + fmt(this.y) + ' ' + fmt(this.z); }
});
indexAlias(SFVec3f.prototype, ['x', 'y', 'z']);

function SFColor(r, g_, b) { this.r = +r || 0; this.g = +g_ || 0; this.b = +b || 0; }
define('SFColor', SFColor, {
  // Hue in degrees [0, 360), saturation and value in [0, 1].
  setHSV: function (h, s, v) {
    h = ((num(h, 0) % 360) + 360) % 360 / 60; s = num(s, 0); v = num(v, 0);
    var i = Math.floor(h), f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    var c = [[v, t, p], [q, v, p], [p, v, t], [p, q, v], [t, p, v], [v, p, q]][i % 6];
    this.r = c[0]; this.g = c[1]; this.b = c[2];
  },
  getHSV: function () {
    var mx = Math.max(this.r, this.g, this.b), mn = Math.min(this.r, this.g, this.b), d = mx - mn, h = 0;
    if (d > 0) {
      if (mx === this.r) h = ((this.g - this.b) / d) % 6;
      else if (mx === this.g) h = (this.b - this.r) / d + 2;
      else h = (this.r - this.g) / d + 4;
      h *= 60; if (h < 0) h += 360;
    }
    return [h, mx > 0 ? d / mx : 0, mx];
  },
  toString: function () { return fmt(this.r) + ' ' + fmt(this.g) + ' ' + fmt(this.b); }
});
indexAlias(SFColor.prototype, ['r', 'g', 'b']);

// Rotations compose as unit quaternions [x, y, z, w].
function toQuat(r) {
  var l = Math.sqrt(r.x * r.x + r.y * r.y + r.z * r.z), s = Math.sin(r.angle / 2);
  if (!l) return [0, 0, 0, 1];
  return [r.x / l * s, r.y / l * s, r.z / l * s, Math.cos(r.angle / 2)];
}
function fromQuat(q) {
  var w = Math.max(-1, Math.min(1, q[3])), s = Math.sqrt(1 - w * w);
  if (s < 1e-9) return new SFRotation(0, 0, 1, 0);
  return new SFRotation(q[0] / s, q[1] / s, q[2] / s, 2 * Math.acos(w));
}
function quatMul(a, b) {
  return [a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
          a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
          a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]];
}
function SFRotation(a, b, c, d) {
  if (a instanceof SFVec3f && b instanceof SFVec3f) {
    var f = a.normalize(), t = b.normalize(), axis = f.cross(t), l = axis.length();
    var ang = Math.atan2(l, f.dot(t));
    if (l < 1e-9) {
      axis = Math.abs(f.x) < 0.9 ? f.cross(new SFVec3f(1, 0, 0)) : f.cross(new SFVec3f(0, 1, 0));
      if (f.dot(t) > 0) ang = 0;
    }
    axis = axis.normalize();
    this.x = axis.x; this.y = axis.y; this.z = axis.z; this.angle = ang;
  } else if (a instanceof SFVec3f) {
    this.x = a.x; this.y = a.y; this.z = a.z; this.angle = num(b, 0);
  } else {
    this.x = num(a, 0); this.y = num(b, 0); this.z = num(c, 1); this.angle = num(d, 0);
  }
}
define('SFRotation', SFRotation, {
  getAxis: function () { return new SFVec3f(this.x, this.y, this.z); },
  setAxis: function (v) { this.x = v.x; this.y = v.y; this.z = v.z; },
  inverse: function () { return new SFRotation(this.x, this.y, this.z, -this.angle); },
  // this rotation followed by r
  multiply: function (r) { return fromQuat(quatMul(toQuat(r), toQuat(this))); },
  multVec: function (v) {
    var q = toQuat(this), p = quatMul(quatMul(q, [v.x, v.y, v.z, 0]), [-q[0], -q[1], -q[2], q[3]]);
    return new SFVec3f(p[0], p[1], p[2]);
  },
  slerp: function (r, t) {
    var a = toQuat(this), b = toQuat(r), c = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    if (c < 0) { b = b.map(function (e) { return -e; }); c = -c; }
    var wa = 1 - t, wb = t;
    if (c < 0.9999) { var o = Math.acos(c), s = Math.sin(o); wa = Math.sin((1 - t) * o) / s; wb = Math.sin(t * o) / s; }
    return fromQuat([wa * a[0] + wb * b[0], wa * a[1] + wb * b[1], wa * a[2] + wb * b[2], wa * a[3] + wb * b[3]]);
  },
  toString: function () { return fmt(this.x) + ' ' + fmt(this.y) + ' ' + fmt(this.z) + ' ' + fmt(this.angle); }
});
indexAlias(SFRotation.prototype, ['x', 'y', 'z', 'angle']);

function SFImage(w, h, comp, pixels) {
  this.width = num(w, 0) | 0; this.height = num(h, 0) | 0; this.comp = num(comp, 0) | 0;
  this.array = new MFInt32();
  if (pixels) for (var i = 0; i < pixels.length; ++i) this.array[i] = pixels[i] | 0;
}
define('SFImage', SFImage, {
  toString: function () {
    var parts = [this.width, this.height, this.comp];
    for (var i = 0; i < this.array.length; ++i) parts.push('0x' + (this.array[i] >>> 0).toString(16));
    return parts.join(' ');
  }
});

// MF values are arrays with a prototype of their own: length and indexing work as for arrays.
function mfType(name, convert, sep) {
  var proto = Object.create(Array.prototype);
  function MF() {
    var a = [];
    for (var i = 0; i < arguments.length; ++i) a[i] = convert(arguments[i]);
    Object.setPrototypeOf(a, proto);
    return a;
  }
  proto.toString = function () {
    var parts = [];
    for (var i = 0; i < this.length; ++i) parts.push(this[i] === undefined ? '' : String(this[i]));
    return '[' + parts.join(sep) + ']';
  };
  define(name, MF, proto);
}
function same(v) { return v; }
mfType('MFFloat', function (v) { return num(v, 0); }, ', ');
mfType('MFInt32', function (v) { return num(v, 0) | 0; }, ', ');
mfType('MFTime', function (v) { return num(v, 0); }, ', ');
mfType('MFString', function (v) { return String(v); }, ', ');
mfType('MFVec2f', same, ', ');
mfType('MFVec3f', same, ', ');
mfType('MFColor', same, ', ');
mfType('MFRotation', same, ', ');
mfType('MFNode', same, ', ');
MFString.prototype.toString = function () {
  var parts = [];
  for (var i = 0; i < this.length; ++i) parts.push(JSON.stringify(String(this[i])));
  return '[' + parts.join(', ') + ']';
};
})(this);
)JS";
}

}  // namespace vrml::script
