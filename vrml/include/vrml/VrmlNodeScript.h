// VrmlNodeScript: a Script node — url, directOutput, mustEvaluate plus the eventIns, fields and
// eventOuts its author declared. Its ECMAScript code runs in the world's script heap: started
// (compiled, initialize) before its first event or at the scene's next update, called for each
// eventIn, for eventsProcessed at the end of a cascade and for shutdown when it leaves the world.
#pragma once

#include "VrmlNode.h"

#include <memory>
#include <string>
#include <vector>

namespace vrml::script {
class ScriptInstance;
}

class VrmlNodeScript : public VrmlNode {
public:
    using Entry = VrmlNodeType::Entry;

    VrmlNodeScript(const VrmlNodeType& type, VrmlScene* scene);
    ~VrmlNodeScript() override;

    VrmlNodeScript* toScript() override { return this; }
    bool isDrawn() const override { return false; }

    // The author's declarations (parser). false when the name is already used by this Script
    // (its own or the Script type's interface) or the type code is unknown.
    bool addEventIn(std::string name, VrmlField::VrmlFieldType type);
    bool addEventOut(std::string name, VrmlField::VrmlFieldType type);
    // value: the field's initial value (the type's default when null or of another type).
    bool addField(std::string name, VrmlField::VrmlFieldType type, std::unique_ptr<VrmlField> value = nullptr);

    // Declarations in declaration order; defaultValue of a field entry is its declared initial value.
    const std::vector<Entry>& scriptInterface() const { return declared_; }
    std::vector<const Entry*> scriptEventIns() const;
    std::vector<const Entry*> scriptFields() const;
    std::vector<const Entry*> scriptEventOuts() const;
    // The current value of a declared entry: a field's value, an eventOut's last value, the last
    // value an eventIn received (nullptr before the first event). nullptr for unknown names.
    const VrmlField* scriptValue(std::string_view name) const;
    // How many events the declared eventIn has received.
    int eventInCount(std::string_view name) const;

    // Starts the script when it has not started yet (the scene calls this on its next update).
    void startScript();
    bool scriptRunning() const { return runner_ != nullptr; }
    // The script assigned an eventOut (declared index): the value is kept and sent at timeStamp.
    void sendScriptEventOut(int declaredIndex, std::unique_ptr<VrmlField> value, double timeStamp);
    // The script changed a field (declared index) between events.
    void storeScriptField(int declaredIndex, std::unique_ptr<VrmlField> value);
    void cascadeEnded() override;
    void removeFromScene() override;

    int hasField(std::string_view fieldName) const override;
    int hasEventIn(std::string_view eventName) const override;
    int hasEventOut(std::string_view eventName) const override;
    const VrmlField* getEventOut(std::string_view eventName) const override;
    bool setField(std::string_view fieldName, const VrmlField& value) override;
    void eventIn(double timeStamp, std::string_view eventName, const VrmlField& value) override;
    void forEachChild(const std::function<void(const VrmlNodePtr&)>& fn) const override;
    VrmlNodePtr cloneNode(VrmlScene* scene) const override;
    void replaceChildren(const std::function<VrmlNodePtr(const VrmlNodePtr&)>& replace) override;

protected:
    void onJoinScene() override;
    // A new url replaces the running code (shutdown, then the new code's initialize).
    void onFieldChanged(int index) override;
    VrmlField* fieldByName(std::string_view fieldName) override;
    const VrmlField* fieldByName(std::string_view fieldName) const override;

private:
    int findDeclared(std::string_view name) const;
    bool declare(VrmlNodeType::Access access, std::string name, VrmlField::VrmlFieldType type,
                 std::unique_ptr<VrmlField> value);

    std::vector<Entry> declared_;
    std::vector<std::unique_ptr<VrmlField>> values_;   // parallel to declared_
    std::vector<int> eventInCounts_;                    // parallel to declared_
    std::unique_ptr<vrml::script::ScriptInstance> runner_;
    bool started_ = false;
    bool retired_ = false;            // left the world while its code ran: dropped after the call
    bool awaitsCascadeEnd_ = false;
};
