#include "vrml/ViewerOpenGL.h"

#include "GeometryCache.h"
#include "SceneDrawer.h"
#include "ShaderProgram.h"
#include "TextureCache.h"

#include "vrml/VrmlScene.h"

ViewerOpenGL::ViewerOpenGL(VrmlScene* scene) : Viewer(scene) {}

ViewerOpenGL::~ViewerOpenGL() = default;

void ViewerOpenGL::setMaxTextureSize(int pixels)
{
    maxTextureSize_ = pixels > 0 ? pixels : kDefaultMaxTextureSize;
    redrawNeeded_ = true;
}

std::size_t ViewerOpenGL::geometryBuilds() const { return cache_ ? cache_->builds() : 0; }

bool ViewerOpenGL::draw(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    if (!program_) {
        program_ = std::make_unique<vrml::render::ShaderProgram>();
        cache_ = std::make_unique<vrml::render::GeometryCache>();
        textures_ = std::make_unique<vrml::render::TextureCache>();
    }
    if (!program_->valid()) {
        error_ = program_->error();
        return false;
    }
    if (VrmlScene* s = scene()) {
        textures_->setWorldUrl(s->urlDoc()->url());
        textures_->setMaxSize(maxTextureSize_);
        textures_->setTime(s->getTime());
        vrml::render::SceneDrawer(*program_, *cache_, *textures_).draw(*s, width, height);
        textures_->dropExpired();
    } else {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    redrawNeeded_ = false;
    return true;
}
