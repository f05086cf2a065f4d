function go(v, t) {
  var n = Browser.createVrmlFromString('Transform { children Shape { geometry Sphere { } } }');
  t.addChildren = n;
  Browser.addRoute(n[0], 'translation_changed', t, 'set_translation');
  Browser.deleteRoute(n[0], 'translation_changed', t, 'set_translation');
  Browser.setDescription(Browser.getName() + Browser.getVersion());
  if (v > 1) Browser.replaceWorld(new MFNode());
}
