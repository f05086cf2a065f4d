// VrmlNodeInline: an Inline node — the URL of a world to show in place, and the nodes loaded from it.
#pragma once

#include "VrmlNode.h"
#include "VrmlSField.h"
#include "VrmlMField.h"

#include <vector>

// The scene loads the file (it knows documents and the parser) and hands the top-level nodes over
// with setLoadedChildren; they then count as this node's children (forEachChild).
class VrmlNodeInline : public VrmlNode {
public:
    VrmlNodeInline(const VrmlNodeType& type, VrmlScene* scene);

    VrmlNodeInline* toInline() override { return this; }

    const VrmlMFString& url() const;
    bool isLoaded() const { return loaded_; }
    const std::vector<VrmlNodePtr>& loadedChildren() const { return loadedChildren_; }
    // Replaces the loaded nodes (empty and loaded=false to forget them, e.g. when url changes).
    // documentUrl is the file they were read from: relative URLs inside it resolve against it.
    void setLoadedChildren(std::vector<VrmlNodePtr> nodes, bool loaded = true, const std::string& documentUrl = {});
    const std::shared_ptr<const std::string>& documentUrl() const { return documentUrl_; }

    void forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const override;
    VrmlNodePtr cloneNode(VrmlScene* scene) const override;

protected:
    void onFieldChanged(int index) override;

private:
    int url_;
    std::vector<VrmlNodePtr> loadedChildren_;
    std::shared_ptr<const std::string> documentUrl_;
    bool loaded_ = false;
};
