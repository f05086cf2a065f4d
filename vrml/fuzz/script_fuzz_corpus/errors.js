function go(v, t) { position = 'no'; flag = m; turn = null; }
function set_fraction(f) { for (;;) {} }
function set_position(v) { set_position(v); }
function set_text(s) { throw { toString: function () { throw 1; } }; }
