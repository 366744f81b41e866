/*
 * Describes the blur effect to the host. A single static descriptor, reached through get(),
 * answers the class identity, names and help text. create() makes a new BlurEffect with its
 * default parameters.
 */
#include "plugins/blur/blur_effect_desc.h"

#include "plugins/blur/blur_effect.h"

namespace {

// Built during the module's static initialisation, so get() can hand out its address without any
// set-up call.
BlurEffectDesc blur_effect_desc;

}  // namespace

BlurEffectDesc* BlurEffectDesc::get() { return &blur_effect_desc; }

CoreObjectC* BlurEffectDesc::create() { return new BlurEffect(); }

int BlurEffectDesc::get_class_type() const { return CLASS_TYPE_EFFECT; }

ClassIdC BlurEffectDesc::get_class_id() const { return CLASS_BLUR_EFFECT; }

SuperClassIdC BlurEffectDesc::get_super_class_id() const { return SUPERCLASS_EFFECT; }

const char* BlurEffectDesc::get_name() const { return "Blur Effect"; }

const char* BlurEffectDesc::get_long_name() const { return "Blur Effect"; }

const char* BlurEffectDesc::get_author() const { return "Sorvante Player developers"; }

const char* BlurEffectDesc::get_copyright() const {
  return "Copyright (c) the Sorvante Player developers";
}

const char* BlurEffectDesc::get_web_url() const { return ""; }

const char* BlurEffectDesc::get_help_url() const {
  // A data address that carries the whole page inline, so opening it needs no file from the
  // module.
  return "data:text/html,"
         "<html><head><title>Blur Effect</title></head><body>"
         "<h1>Blur Effect</h1>"
         "<p>Blurs what the layers below have drawn inside a rectangle of the screen. "
         "With the default transform the rectangle is the whole frame.</p>"
         "<h2>Transform</h2><ul>"
         "<li><b>Position</b>: moves the rectangle from the centre of the frame.</li>"
         "<li><b>Pivot</b>: the point about which the rectangle is scaled.</li>"
         "<li><b>Scale</b>: the size of the rectangle relative to the frame.</li>"
         "</ul><h2>Attributes</h2><ul>"
         "<li><b>Size</b> (0 to 32): the blur radius in pixels; 0 leaves the picture as it "
         "is.</li>"
         "<li><b>Direction</b>: horizontal, vertical or both.</li>"
         "</ul></body></html>";
}

// There are no extensions, and get_extension gives null for any index.
int BlurEffectDesc::get_extension_count() const { return 0; }

const char* BlurEffectDesc::get_extension(int) const { return nullptr; }

int BlurEffectDesc::get_required_interface_count() const { return 1; }

// Index 0 names the OpenGL device that do_frame looks up; any other index gets CLASS_NONE rather
// than null.
const ClassIdC* BlurEffectDesc::get_required_interface(int i) const {
  return i == 0 ? &CLASS_OPENGL_DEVICE : &CLASS_NONE;
}
