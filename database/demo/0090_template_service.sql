-- The configuration templates service in the administrators' menu, under "Конфигурации".
INSERT INTO T_SRVITEMS (ITEMID, GUID, DLLNAME, SRVNAME, CREATEBTN, ISLANG)
  VALUES (300, '{1879B7AE-6F11-4429-B61A-00BB55DE54DA}', 'KivTemplate.dll', 'Шаблоны конфигурации', 1, 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (300, 1, 'Создание шаблона конфигурации', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (300, 2, 'Изменение шаблона конфигурации', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (300, 3, 'Удаление шаблона конфигурации', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (300, 4, 'Работа с параметрами шаблона', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (300, 5, 'Смена версии приложения у шаблона', 0);
INSERT INTO T_MENUCFG (ID_CFG, ACCESSID, OWNER, ISGROUP, MENUNAME, ITEMID, ITEMMODE, SORT_ORDER)
  VALUES (300, 1, 3, 0, NULL, 300, '111111', 1);
