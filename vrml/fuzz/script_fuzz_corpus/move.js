function initialize() { count = 1; }
function set_fraction(f, t) { position = new SFVec3f(f, count, 0); turn = new SFRotation(0, 1, 0, f * 6.28); }
function set_position(v, t) { t_ = v.add(new SFVec3f(1, 1, 1)).normalize(); t.set_translation = t_; }
function go(v, t) { var c = new SFColor(0, 0, 0); c.setHSV(v * 90, 1, 1); color = c; flag = true; }
function set_text(s, t) { numbers[5] = s.length; numbers.length = 2; }
function eventsProcessed() { count++; }
