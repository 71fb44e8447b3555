#pragma once

#include "platform/PersistentStoreCoordinator.h"
#include "store/VEXODatabaseManager.h"

// Holds the store lock for a scope: download tasks change the same download
// rows from their threads, so every read-modify-write of them holds it.
class VEXOStoreLock {
public:
    VEXOStoreLock() { VEXODatabaseManager::persistentStoreCoordinator()->lock(); }
    ~VEXOStoreLock() { VEXODatabaseManager::persistentStoreCoordinator()->unlock(); }
    VEXOStoreLock(const VEXOStoreLock&) = delete;
    VEXOStoreLock& operator=(const VEXOStoreLock&) = delete;
};
