#pragma once
// The scene: every live object of the application run, creation and
// destruction, find by name, and loading of scene data files.
//
// Scene data (JSON): {"objects": [ {"name": "...", "parent": "...",
//   "active": true, "position": [x,y,z], "rotation": [ex,ey,ez],
//   "scale": [x,y,z], "dontDestroyOnLoad": false, "values": {...},
//   "components": [ {"type": "TypeName", "values": {...}} ] } ] }
// Component types are created through the ComponentFactory by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class ComponentFactory {
public:
    using Maker = std::function<std::unique_ptr<Component>()>;
    static void add(const std::string& type, Maker maker);
    template <class T>
    static void add(const std::string& type) {
        add(type, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<Component> make(const std::string& type);
    static bool has(const std::string& type);

    // Components of these types update in this order among themselves within
    // a frame, wherever the scene data puts their objects; every other
    // component keeps its creation order (Scene::updateSequence). Applies to
    // components the scene data makes from then on; replaces any earlier order.
    static void setUpdateOrder(const std::vector<std::string>& types);
    // 1 + the type's index in the update order; 0 when it has none.
    static int updateOrderOf(const std::string& type);
};

class Scene {
public:
    static Scene& current();

    GameObject* create(const std::string& name, GameObject* parent = nullptr);
    // Marks the object (and its children) for destruction at the end of the frame.
    void destroy(GameObject* obj);
    // Destroys now (tests, scene loads).
    void destroyImmediate(GameObject* obj);

    // First object of that name that is active in the hierarchy.
    GameObject* find(const std::string& name) const;
    // First object of that name, active or not.
    GameObject* findAny(const std::string& name) const;
    // Objects in creation order (live ones, destroyed ones skipped).
    std::vector<GameObject*> objects() const;
    // Every enabled component on an active object, in creation order (a copy:
    // callbacks may change the scene while the caller walks it).
    std::vector<Component*> activeComponents() const;
    // The same list, cached until the scene changes; valid only until then.
    const std::vector<Component*>& liveComponents() const;
    // liveComponents() in the order their update() runs: the components with
    // an update order take the places such components hold in creation
    // order, sorted by it; the others stay where they are. Cached like
    // liveComponents().
    const std::vector<Component*>& updateSequence() const;
    // Moves on whenever the live list may have changed.
    static std::uint64_t liveRevision();
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        for (auto* c : activeComponents())
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // Loads a scene data file: every object without dontDestroyOnLoad is
    // destroyed first. Returns false (with a log line) when the file cannot
    // be read; objects are created as far as the data allows.
    bool loadFile(const std::string& path);
    bool loadText(const std::string& jsonText, const std::string& sourceName = "scene");
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // The scene-loaded notification: after a load has created its objects,
    // every listener gets the scene's name, its build index (the data's
    // "buildIndex", 0 when absent: the first scene) and the load mode
    // ("Single": the objects of the previous scene are gone).
    using LoadedListener = std::function<void(const std::string& name, int buildIndex, const std::string& mode)>;
    int addLoadedListener(LoadedListener listener);  // returns an id for removal
    void removeLoadedListener(int id);

    // Frame loop helpers (application.cpp).
    void runStarts();
    void flushDestroyed();
    void clear();  // destroys everything, including kept objects

private:
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::string name_ = "main";
    std::vector<std::pair<int, LoadedListener>> loadedListeners_;
    int nextListenerId_ = 0;
    mutable std::vector<Component*> activeCache_;
    mutable std::uint64_t cacheRevision_ = 0;
    mutable std::vector<Component*> updateCache_;
    mutable std::uint64_t updateCacheRevision_ = ~std::uint64_t{0};  // none yet
};

}  // namespace eng
