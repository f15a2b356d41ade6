-- Demo data of the import service: the service in the administrators' menu with every
-- right (loading parameters and software, any file, deleting versions and builds).

INSERT INTO T_SRVITEMS (ITEMID, GUID, DLLNAME, SRVNAME, CREATEBTN, ISLANG)
  VALUES (400, '{6182DA7D-AC5B-4B27-89BA-CE737C4BF341}', 'KivImportXML.dll', 'Загрузка файла параметров и ПО', 1, 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (400, 1, 'Загрузка файла параметров', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (400, 2, 'Загрузка файла ПО', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (400, 3, 'Выбор не XML-файла для загрузки в БД', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (400, 4, 'Удаление версии', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (400, 5, 'Удаление релиза', 0);
INSERT INTO T_SRVITEMS_MODE (ITEMID, SORT_ORDER, NAME, ISLANG) VALUES (400, 6, 'Удаление релиза из всех версий приложения', 0);
INSERT INTO T_MENUCFG (ID_CFG, ACCESSID, OWNER, ISGROUP, MENUNAME, ITEMID, ITEMMODE, SORT_ORDER)
  VALUES (400, 1, 3, 0, NULL, 400, '1111111', 4);
