// Inline: holds the nodes the scene loaded from its URL; a new URL forgets them.
#include "vrml/VrmlNodeInline.h"

#include "../../core/InterfaceTable.h"

// url must exist in the type; its index is kept for url() and onFieldChanged.
VrmlNodeInline::VrmlNodeInline(const VrmlNodeType& type, VrmlScene* scene)
    : VrmlNode(type, scene), url_(vrml::detail::requireEntry(type, "url")) {}

const VrmlMFString& VrmlNodeInline::url() const { return fieldAs<VrmlMFString>(url_); }

// Replaces the loaded children wholesale. An empty documentUrl falls back to relativeUrl(), and
// the same shared string is handed to every attached child.
void VrmlNodeInline::setLoadedChildren(std::vector<VrmlNodePtr> nodes, bool loaded, const std::string& documentUrl) {
    loadedChildren_ = std::move(nodes);
    loaded_ = loaded;
    documentUrl_ = std::make_shared<const std::string>(documentUrl.empty() ? relativeUrl() : documentUrl);
    // Children are attached only while this inline is attached itself; otherwise they are just
    // held.
    if (isAttached())
        for (const VrmlNodePtr& n : loadedChildren_) attachChild(n, documentUrl_);
    setModified();
}


// Visits children of the declared fields first through the base, then the loaded ones, skipping
// null entries.
void VrmlNodeInline::forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const {
    VrmlNode::forEachChild(fn);
    for (const VrmlNodePtr& n : loadedChildren_)
        if (n) fn(n);
}

VrmlNodePtr VrmlNodeInline::cloneNode(VrmlScene* scene) const {
    return VrmlNode::cloneNode(scene);   // a copy loads its own world
}

void VrmlNodeInline::onFieldChanged(int index) {
    // Only a url change clears, and only after a load; documentUrl_ is left as it was.
    if (index == url_ && loaded_) {
        loadedChildren_.clear();
        loaded_ = false;
    }
}
