/*
 * Clears the shared root view controller when the scope begins and again when it ends.
 */
#include "app/core/testing/RootViewControllerScope.h"

#include "app/core/RootViewController.h"

RootViewControllerScope::RootViewControllerScope()
{
    RootViewController::instance_ = nullptr;
}

RootViewControllerScope::~RootViewControllerScope()
{
    RootViewController::instance_ = nullptr;
}
