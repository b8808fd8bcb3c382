// Which window objects belong together beyond father and child: the menu bar of a form, the
// context menu of an object, the object a menu belongs to, and the image list an object uses.
// The executor forgets an object here before it deletes it.
#pragma once

#include <map>

namespace terminal {
class CWMObj;
}

namespace remotegui {

class MenuLinks {
public:
    using CWMObj = terminal::CWMObj;

    CWMObj *MenuBarOf(const CWMObj &obj) const { return find(m_menuBar, &obj); }
    CWMObj *ContextMenuOf(const CWMObj &obj) const { return find(m_contextMenu, &obj); }
    CWMObj *OwnerOf(const CWMObj &menu) const { return find(m_owner, &menu); }
    CWMObj *OwnImageListOf(const CWMObj &obj) const { return find(m_imageList, &obj); }

    void SetMenuBar(CWMObj &form, CWMObj &menu) { m_menuBar[&form] = &menu, m_owner[&menu] = &form; }
    void SetContextMenu(CWMObj &obj, CWMObj &menu) { m_contextMenu[&obj] = &menu, m_owner[&menu] = &obj; }
    void SetImageList(CWMObj &obj, CWMObj *imageList)
    {
        if (imageList)
            m_imageList[&obj] = imageList;
        else
            m_imageList.erase(&obj);
    }

    // Every link from or to the object goes.
    void Forget(const CWMObj *obj)
    {
        for (auto *links : {&m_menuBar, &m_contextMenu, &m_owner, &m_imageList})
            for (auto it = links->begin(); it != links->end();)
                it = it->first == obj || it->second == obj ? links->erase(it) : std::next(it);
    }

private:
    using Links = std::map<const CWMObj *, CWMObj *>;
    static CWMObj *find(const Links &links, const CWMObj *key)
    {
        const auto it = links.find(key);
        return it == links.end() ? nullptr : it->second;
    }
    Links m_menuBar, m_contextMenu, m_owner, m_imageList;
};

} // namespace remotegui
